// Drives snapshots, a chunked upload and the text exports through the window's own controls
// with real pointer and keyboard input, and reports what the page showed as one JSON object.
// Dialog answers are asked of lumora-frontend-probe.
(async function () {
  if (window.__lumoraDriven) return;
  window.__lumoraDriven = true;
  const drive = window.__lumoraDrive;  // drive_prelude.js
  const { post, faults, $, $$, sleep, click, type, key } = drive;
  const report = { steps: [] };
  const messages = () => $$(".message").map((m) => m.textContent.replace(/ Dismiss$/, ""));
  const invoke = (command, args) => window.__LUMORA__.core.invoke(command, args);
  // Polls until `probe` answers something truthy; generous, for a loaded machine.
  const until = async (what, probe, seconds = 45) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(40)) {
      const value = await probe();
      if (value) return value;
    }
    throw new Error(`timed out waiting for ${what}; messages: ${messages().join(" | ")}; faults: ${faults.join(" | ")}; confirm open: ${$("#confirm").open}; snapshots: ${$("#snapshots").textContent}`);
  };
  const step = (name) => report.steps.push(name);
  const saved = () => until("the saved edits", () => !["Editing…", "Saving…"].includes($("[data-save-state]").textContent));
  const confirm = async () => {
    await until("the confirmation", () => $("#confirm").open);
    await click($("#confirm [value=yes]"));
    await until("the confirmation closed", () => !$("#confirm").open);
  };
  const enter = async (control, text) => {
    await click(control);
    await key("ctrl+a");
    await type(text);
    await until(`“${text}” typed`, () => control.value.endsWith(text), 10);
  };
  // The pages as the outline lists them, each with the blocks the back end holds for it.
  const tree = async () => {
    const pages = $$(".outline-page").map((li) => ({ id: li.dataset.pageId, title: li.querySelector(".page-title").textContent }));
    for (const page of pages) {
      page.blocks = (await invoke("list_blocks", { pageId: page.id })).map((b) => ({ id: b.id, key: b.componentKey }));
    }
    return pages;
  };
  const view = async (name) => {
    await click($(`[data-view=${name}]`));
    await until(`the ${name} view`, () => !$(`#view-${name}`).hidden);
  };
  const addBlock = async (component) => {
    await saved();
    const count = $$("#page-view .card").length;
    await click($("#page-view .area [data-action=add-block]"));
    await click(await until("the palette", () => $(`#page-view .palette:not([hidden]) [data-component="${component}"]`)));
    await until(`the ${component} block`, () => $$("#page-view .card").length === count + 1);
  };
  const snapshotItems = () => $$("#snapshots li[data-path]").map((li) => ({
    path: li.dataset.path,
    created: li.querySelector(".created").textContent,
    when: li.querySelector(".when").textContent,
    note: li.querySelector(".note").textContent,
    sum: li.querySelector(".sum").textContent,
  }));

  await until("the project list", () => $("#projects-status").textContent !== "Loading courses…");

  // A course with a page and a callout whose text the author typed.
  await enter($("#new-project-name"), "Safety drill");
  await key("Return");
  await until("the open project", () => !$("#workspace").hidden);
  await enter($("#new-page-title"), "Welcome");
  await key("Return");
  await until("the page", () => $("#page-title")?.textContent === "Welcome");
  await addBlock("lm-callout");
  const text = $$("#inspector label").find((l) => l.textContent.startsWith("Text"));
  await enter(document.getElementById(text.htmlFor), "Exits are marked green.");
  await saved();
  step("course");

  // A 3 MiB video goes up in chunks; every caption the progress bar showed is kept.
  await view("media");
  const labels = [];
  new MutationObserver(() => labels.push($("#upload-label").textContent)).observe($("#upload-label"), { childList: true, characterData: true, subtree: true });
  post("dialog:drill.mp4");
  await click($("label[for=media-file]"));
  await until("the uploaded video", () => $$("#media-list li.media strong").some((n) => n.textContent === "drill.mp4"), 90);
  report.uploadLabels = labels.filter((caption, i) => caption !== labels[i - 1]);
  report.progress = { value: $("#upload-progress").value, max: $("#upload-progress").max, hidden: $("#upload-progress").hidden };
  report.uploadLinked = $$("#media-list li.media").find((li) => li.textContent.includes("drill.mp4")).textContent.includes("Part of this course");
  step("upload");

  // A snapshot with a note, listed with its note and local time; the checksum is in the details.
  await view("files");
  await until("the empty snapshot list", () => $("#snapshots-status").textContent === "No snapshots yet.");
  await enter($("#snapshot-note"), "Before the review");
  await key("Return");
  const [first] = await until("the snapshot", () => snapshotItems().length === 1 && snapshotItems());
  report.firstSnapshot = first;
  step("snapshot");

  // The course changes: the page is renamed (Escape first cancels a rename), a second page gets a block.
  await view("course");
  report.snapshotted = await tree();
  await click($(".outline-page.selected [data-action=rename-page]"));
  await type("Dropped");
  await key("Escape");
  report.renameCancelled = await until("the cancelled rename", () => !$("[data-action=rename-form]") && $(".outline-page .page-title")?.textContent);
  await click($(".outline-page.selected [data-action=rename-page]"));
  const rename = await until("the rename form", () => $("[data-action=rename-form] input"));
  await key("ctrl+a");
  await type("Welcome aboard");
  await until("the typed title", () => rename.value === "Welcome aboard");
  await key("Return");
  await until("the renamed page", () => $(".outline-page .page-title")?.textContent === "Welcome aboard");
  await enter($("#new-page-title"), "Extra");
  await key("Return");
  await until("the second page", () => $$(".outline-page").length === 2 && $("#page-title")?.textContent === "Extra");
  await addBlock("lm-question");
  await saved();
  report.changed = await tree();
  step("change");

  // Restored: the course is as it was snapshotted, and the page shows it.
  await view("files");
  await until("the listed snapshot", () => snapshotItems().length === 1);
  await click($("#snapshots [data-action=restore-snapshot]"));
  await confirm();
  await until("the restored course", () => messages().some((t) => t.startsWith("Restored the snapshot.")) || $$(".message.error").length > 0);
  await view("course");
  report.restored = await tree();
  report.restoredCard = $("#page-view .card .preview")?.textContent;
  report.restoreMessage = messages().find((t) => t.startsWith("Restored the snapshot."));
  step("restore");
  // The course as it was before the restore was kept as a snapshot of its own.
  await view("files");
  report.beforeRestore = await until("the snapshot taken before restoring", () => snapshotItems().length === 2 && snapshotItems()[0]);

  // A second snapshot, in a later second than the first so it gets its own file; then the
  // first is deleted.
  const stamp = (path) => path.split("/").pop().slice(0, 15);
  const nowStamp = () => new Date().toISOString().replace(/[-:]/g, "").slice(0, 15);
  await until("a later second", () => nowStamp() > stamp(report.beforeRestore.path));
  await view("files");
  await enter($("#snapshot-note"), "After the restore");
  await click($("#write-snapshot"));
  report.bothSnapshots = await until("three snapshots", () => snapshotItems().length === 3 && snapshotItems());
  // The first one's text, for the test to hold the restored course against.
  report.firstSnapshotText = await invoke("read_snapshot", { projectId: first.path.split("/").at(-2), path: first.path });
  await click($$("#snapshots li[data-path]").find((li) => li.dataset.path === first.path).querySelector("[data-action=delete-snapshot]"));
  await confirm();
  report.afterDelete = await until("the deleted snapshot", () => snapshotItems().length === 2 && snapshotItems());
  step("delete snapshot");

  // The outline and the JSON export, each saved through the dialog.
  post("dialog:outline.txt");
  await click($("#export-text"));
  report.outlineSaved = await until("the saved outline", () => messages().find((t) => t.startsWith("Saved ") && t.includes("outline.txt")));
  post("dialog:course.json");
  await click($("#export-json"));
  report.jsonSaved = await until("the saved JSON", () => messages().find((t) => t.startsWith("Saved ") && t.includes("course.json")));
  step("exports");

  report.errorsShown = $$(".message.error").map((m) => m.textContent);
  report.faults = faults;
  post(report);
  await invoke("plugin:window|close", {});
})().catch(async (error) => {
  window.webkit.messageHandlers.lumoraProbe.postMessage("shot:failure.png");
  await new Promise((resolve) => setTimeout(resolve, 300));
  window.webkit.messageHandlers.lumoraProbe.postMessage(JSON.stringify({ driverFailed: `${error} ${error && error.stack}`, faults: window.__lumoraDrive?.faults }));
  window.__LUMORA__.core.invoke("plugin:window|close", {});
});
