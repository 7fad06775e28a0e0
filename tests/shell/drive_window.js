// Drives the start page through the real command channel and reports one JSON object.
(async function () {
  const report = {};
  const post = (value) => window.webkit.messageHandlers.lumoraProbe.postMessage(JSON.stringify(value));
  const invoke = window.__LUMORA__.core.invoke;
  const settle = async (promise) => {
    try { return { ok: await promise }; } catch (error) { return { err: typeof error === "string" ? error : String(error) }; }
  };
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // The start page's own module shows what its command calls answered (the system in About).
  for (let i = 0; i < 100 && !document.getElementById("about-button"); ++i) await sleep(50);
  document.getElementById("about-button").click();
  const systemShown = () => document.querySelector("#system dt")?.textContent !== "System";
  for (let i = 0; i < 100 && !systemShown(); ++i) await sleep(50);
  for (let i = 0; i < 100 && document.getElementById("projects-status").textContent === "Loading courses…"; ++i) await sleep(50);
  report.shownSystem = Array.from(document.querySelectorAll("#system dd"), (node) => node.textContent);
  report.shownProjectsStatus = document.getElementById("projects-status").textContent;

  report.page = location.href;
  report.inlineScriptRan = document.documentElement.dataset.theme !== undefined;

  const served = await fetch("/index.html");
  report.servedPolicy = served.headers.get("Content-Security-Policy");
  report.servedType = served.headers.get("Content-Type");

  const violations = [];
  document.addEventListener("securitypolicyviolation", (e) => violations.push(e.effectiveDirective + " " + e.blockedURI));
  report.foreignFetch = await settle(fetch("https://example.com/data.json").then(() => "fetched"));

  report.systemInfo = await settle(invoke("get_system_info", {}));
  report.sql = await settle(invoke("plugin:sql|execute", { db: "sqlite:x.db", query: "DELETE FROM projects" }));
  report.confirm = await settle(window.confirm("Delete?"));
  report.unknown = await settle(invoke("no_such_command", {}));
  report.unsupported = await settle(invoke("plugin:tray|new", {}));
  report.rawBody = await settle(invoke("open_project", new Uint8Array([1, 2, 3])));
  report.setTitle = await settle(invoke("plugin:window|set_title", { title: "Lumora Studio \u2014 test" }));
  report.title = await settle(invoke("plugin:window|title", {}));
  // Bodies sent as Blobs reach the command as the text they hold.
  const postBlob = (name, text) => fetch(`ipc://localhost/${encodeURIComponent(name)}`, {
    method: "POST", body: new Blob([text]), headers: { "Content-Type": "application/json" },
  }).then(async (answer) => ({ status: answer.status, answer: await answer.json() }));
  report.blobEmpty = await settle(postBlob("plugin:window|title", "{}"));
  report.blobArgs = await settle(postBlob("plugin:window|set_title", JSON.stringify({ title: "Named from a Blob" }))
    .then(() => invoke("plugin:window|title", {})));
  report.blobRequest = await settle(fetch(new Request("ipc://localhost/plugin%3Awindow%7Ctitle", { method: "POST", body: new Blob(["{}"]) }))
    .then((answer) => answer.json()));
  report.blobXhr = await settle((async () => {
    const request = new XMLHttpRequest();
    request.open("POST", "ipc://localhost/plugin%3Awindow%7Ctitle");
    request.send(new Blob(["{}"]));
    return "sent";
  })());
  await invoke("plugin:window|set_title", { title: report.title.ok });
  report.innerSize = await settle(invoke("plugin:window|inner_size", {}));
  report.innerPosition = await settle(invoke("plugin:window|inner_position", {}));
  report.resizable = await settle(invoke("plugin:window|is_resizable", {}));
  // The new size arrives with the X server's answer: wait until it differs from the old one.
  const sizeAfter = async (width, height) => {
    const before = JSON.stringify(await invoke("plugin:window|inner_size", {}));
    await invoke("plugin:window|set_size", { width, height });
    for (let i = 0; i < 60; ++i) {
      await sleep(50);
      const now = await invoke("plugin:window|inner_size", {});
      if (JSON.stringify(now) !== before) return now;
    }
    return "unchanged";
  };
  report.resizedLarger = await sizeAfter(1200, 800);
  report.resizedBelowMinimum = await sizeAfter(800, 500);

  // A frame with an opaque origin calls the channel directly.
  // A frame with an opaque origin calls the channel directly, without the shell's script API:
  // refused, its body unread, even a Blob's, which the shell could not read.
  const fromOpaqueFrame = (body) => new Promise((resolve) => {
    const answered = (e) => { window.removeEventListener("message", answered); resolve(e.data); };
    window.addEventListener("message", answered);
    const frame = document.createElement("iframe");
    frame.sandbox = "allow-scripts";
    frame.srcdoc = `<script>
      fetch("ipc://localhost/get_system_info", { method: "POST", body: ${body}, headers: { "Content-Type": "application/json" } })
        .then((r) => r.text()).then((t) => parent.postMessage(t, "*"), (e) => parent.postMessage("failed: " + e, "*"));
    <\/script>`;
    document.body.append(frame);
    setTimeout(() => resolve("no answer"), 5000);
  });
  report.opaqueFrame = await fromOpaqueFrame(`"{}"`);
  report.opaqueFrameBlob = await fromOpaqueFrame(`new Blob(["{}"])`);

  report.newWindow = window.open("https://example.com/") === null ? "refused" : "opened";
  location.assign("https://example.com/elsewhere");
  await sleep(500);
  report.pageAfterNavigation = location.href;
  report.violations = violations;

  post(report);
  await invoke("plugin:window|close", {});
})().catch((error) => window.webkit.messageHandlers.lumoraProbe.postMessage(JSON.stringify({ driverFailed: String(error) })));
