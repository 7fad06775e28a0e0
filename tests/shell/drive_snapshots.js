// Drives snapshots, a chunked upload and the text exports through the front end's own
// controls, and reports what the page showed as one JSON object. Dialog answers are asked
// of lumora-frontend-probe.
(async function () {
  if (window.__lumoraDriven) return;
  window.__lumoraDriven = true;
  const { post, faults, $, $$, sleep } = window.__lumoraDrive;  // drive_prelude.js
  const report = { steps: [] };
  const messages = () => $$(".message").map((m) => m.textContent);
  // Polls until `probe` answers something truthy; generous, for a loaded machine.
  const until = async (what, probe, seconds = 45) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(50)) {
      const value = probe();
      if (value) return value;
    }
    throw new Error(`timed out waiting for ${what}; messages: ${messages().join(" | ")}; faults: ${faults.join(" | ")}; confirm open: ${$("#confirm").open}; tree: ${JSON.stringify(tree())}; snapshots: ${$("#snapshots").textContent}`);
  };
  const step = (name) => report.steps.push(name);
  const typeInto = (field, text) => { field.value = text; field.dispatchEvent(new Event("input", { bubbles: true })); };
  const confirm = async () => {
    await until("the confirmation", () => $("#confirm").open);
    $("#confirm [value=yes]").click();
  };
  // What the tree shows: each page's id and title with its blocks' ids and keys.
  const tree = () => $$("#course-tree .page").map((page) => ({
    id: page.dataset.id,
    title: page.querySelector("h3").textContent,
    blocks: [...page.querySelectorAll(".block")].map((b) => ({ id: b.dataset.id, key: b.querySelector(".title small").textContent })),
  }));
  const addBlock = async (page, key) => {
    const count = page.querySelectorAll(".block").length;
    const form = page.querySelector(":scope > .add-block");
    form.elements.component.value = key;
    form.requestSubmit();
    await until(`the ${key} block`, () => $$("#course-tree .page").find((p) => p.dataset.id === page.dataset.id)?.querySelectorAll(".block").length === count + 1);
  };
  const snapshotItems = () => $$("#snapshots li[data-path]").map((li) => ({
    path: li.dataset.path,
    created: li.querySelector("strong").textContent,
    note: li.querySelector(":scope > span:not(.actions)")?.textContent ?? "",
    sum: li.querySelector("small").textContent,
  }));

  await until("the project list", () => $("#projects-status").textContent !== "Loading projects…");

  // A project with a page and a callout whose props the author set.
  typeInto($("#new-project [name=name]"), "Safety drill");
  $("#new-project").requestSubmit();
  await until("the open project", () => !$("#workspace").hidden && $("#project-title").textContent);
  typeInto($("#new-page [name=title]"), "Welcome");
  $("#new-page").requestSubmit();
  await until("the page", () => $(".page h3"));
  await addBlock($(".page"), "lm-callout");
  $("#course-tree .block [data-action=select-block]").click();
  const props = await until("the block editor", () => $("#block-form [name=props]"));
  typeInto(props, JSON.stringify({ type: "info", body: "Exits are marked green." }));
  $("[data-action=save-block]").click();
  await until("the saved props", () => $("#block-form [name=props]") !== props && $("#block-form [name=props]")?.value.includes("green"));
  step("course");

  // A 3 MiB file goes up in chunks; every label the progress bar's caption showed is kept.
  $("[data-tab=media]").click();
  const labels = [];
  new MutationObserver(() => labels.push($("#upload-label").textContent)).observe($("#upload-label"), { childList: true, characterData: true, subtree: true });
  const bytes = new Uint8Array(3 * 1024 * 1024);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = (i * 31 + (i >> 11)) & 255;
  const files = new DataTransfer();
  files.items.add(new File([bytes], "drill.mp4", { type: "video/mp4" }));
  $("#media-file").files = files.files;
  $("#media-file").dispatchEvent(new Event("change"));
  await until("the uploaded video", () => $$("#media-list li.media strong").some((n) => n.textContent === "drill.mp4"), 90);
  report.uploadLabels = labels.filter((text, i) => text !== labels[i - 1]);
  report.progress = { value: $("#upload-progress").value, max: $("#upload-progress").max, hidden: $("#upload-progress").hidden };
  report.uploadLinked = $$("#media-list li.media").find((li) => li.textContent.includes("drill.mp4")).textContent.includes("in this project");
  step("upload");

  // A snapshot with a note, listed with its time, note and checksum.
  $("[data-tab=files]").click();
  await until("the empty snapshot list", () => $("#snapshots li.status"));
  typeInto($("#snapshot-note"), "Before the review");
  $("#write-snapshot").click();
  const [first] = await until("the snapshot", () => snapshotItems().length === 1 && snapshotItems());
  report.firstSnapshot = first;
  report.snapshotted = tree();
  step("snapshot");

  // The course changes: the page is renamed, a second page gets a block.
  $("[data-tab=course]").click();
  $(".page [data-action=rename-page]").click();
  const rename = await until("the rename form", () => $("[data-action=rename-form]"));
  rename.elements.text.value = "Welcome aboard";
  rename.requestSubmit();
  await until("the renamed page", () => $(".page h3")?.textContent === "Welcome aboard");
  typeInto($("#new-page [name=title]"), "Extra");
  $("#new-page").requestSubmit();
  await until("the second page", () => $$(".page").length === 2);
  await addBlock($$(".page")[1], "lm-question");
  report.changed = tree();
  step("change");

  // Restored: the course is as it was snapshotted.
  $("[data-tab=files]").click();
  await until("the listed snapshot", () => snapshotItems().length === 1);
  $("#snapshots [data-action=restore-snapshot]").click();
  await confirm();
  await until("the restored course", () => messages().some((t) => t.startsWith("Restored the snapshot.")) || $$(".message.error").length > 0);
  $("[data-tab=course]").click();
  report.restored = tree();
  step("restore");

  // A second snapshot, in a later second than the first so it gets its own file; then the
  // first is deleted.
  const stamp = (path) => path.split("/").pop().slice(0, 15);
  const nowStamp = () => new Date().toISOString().replace(/[-:]/g, "").slice(0, 15);
  await until("a later second", () => nowStamp() > stamp(first.path));
  $("[data-tab=files]").click();
  typeInto($("#snapshot-note"), "After the restore");
  $("#write-snapshot").click();
  report.bothSnapshots = await until("two snapshots", () => snapshotItems().length === 2 && snapshotItems());
  // The first one's text, for the test to hold the restored course against.
  report.firstSnapshotText = await window.__LUMORA__.core.invoke("read_snapshot", { projectId: first.path.split("/").at(-2), path: first.path });
  $$("#snapshots li[data-path]").find((li) => li.dataset.path === first.path).querySelector(".danger").click();
  await confirm();
  report.afterDelete = await until("the deleted snapshot", () => snapshotItems().length === 1 && snapshotItems());
  step("delete snapshot");

  // The outline and the JSON export, each saved through the dialog.
  post("dialog:outline.txt");
  $("#export-text").click();
  report.outlineSaved = await until("the saved outline", () => messages().find((t) => t.startsWith("Saved ") && t.includes("outline.txt")));
  post("dialog:course.json");
  $("#export-json").click();
  report.jsonSaved = await until("the saved JSON", () => messages().find((t) => t.startsWith("Saved ") && t.includes("course.json")));
  step("exports");

  report.errorsShown = $$(".message.error").map((m) => m.textContent);
  report.faults = faults;
  post(report);
  await window.__LUMORA__.core.invoke("plugin:window|close", {});
})().catch((error) => {
  window.webkit.messageHandlers.lumoraProbe.postMessage(JSON.stringify({ driverFailed: `${error} ${error && error.stack}` }));
  window.__LUMORA__.core.invoke("plugin:window|close", {});
});
