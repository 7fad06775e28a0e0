// Archives, text exports and snapshots of the open project.

import { act, call, notify } from "./api.js";
import { button, confirmAction, h } from "./dom.js";
import { formatTime, plural } from "./format.js";
import { flush } from "./inspector.js";
import { composeProjectFile, parseProjectFile } from "./project_file.js";
import { courseRecords, loadCourse, openProject, store, writeRecords } from "./store.js";
import { showProjects } from "./projects.js";
import { clearBuildPanel } from "./build.js";
import { onViewShown } from "./views.js";

const fileStem = (name) => name.replace(/[^\p{L}\p{N}]+/gu, "-").replace(/^-|-$/g, "").toLowerCase() || "project";

async function saveArchive() {
  await flush();
  const contents = composeProjectFile(courseRecords(), "archive");
  const saved = await call("save the archive", "save_archive",
    { req: { path: null, contents, suggestedName: `${fileStem(store.project.name)}.tessel5p` } });
  if (saved) notify(`Saved the archive to ${saved.path}.`);
  else notify("Saving the archive was cancelled.");
}

export async function openArchive() {
  const opened = await call("open the archive", "open_archive", {});
  if (!opened) return notify("Opening an archive was cancelled.");
  let records;
  try {
    ({ records } = parseProjectFile(opened.contents));
  } catch (error) {
    notify(`Could not open ${opened.path}: ${error.message} Choose another archive.`, "error");
    return;
  }
  await writeRecords(records, `open ${opened.path}`);
  await openProject(records.project.id);
  await showProjects();
  notify(`Opened “${records.project.name}” from ${opened.path}.`);
}

// The course in words, one line a page, subsection and top-level block.
function outline(records) {
  const lines = [records.project.name, ""];
  for (const page of records.pages) {
    lines.push(`# ${page.title}`);
    const blocks = records.blocks.filter((b) => b.pageId === page.id);
    for (const b of blocks.filter((x) => !x.subsectionId && !x.parentId)) lines.push(`  - ${b.componentKey}`);
    for (const s of records.subsections.filter((x) => x.pageId === page.id)) {
      lines.push(`  ## ${s.title}`);
      for (const b of blocks.filter((x) => x.subsectionId === s.id && !x.parentId)) lines.push(`    - ${b.componentKey}`);
    }
  }
  return `${lines.join("\n")}\n`;
}

async function saveTextExport(kind) {
  await flush();
  const records = courseRecords();
  const stem = fileStem(store.project.name);
  const req = kind === "json"
    ? { suggestedName: `${stem}.json`, contents: JSON.stringify(records, null, 2), filters: [{ name: "JSON", extensions: ["json"] }] }
    : { suggestedName: `${stem}.txt`, contents: outline(records), filters: [{ name: "Text", extensions: ["txt"] }] };
  const saved = await call("save the export", "save_text", { req });
  if (saved) notify(`Saved ${saved.path}.`);
  else notify("Saving the export was cancelled.");
}

async function writeSnapshot() {
  await flush();
  const noteInput = document.getElementById("snapshot-note");
  const contents = composeProjectFile(courseRecords(), noteInput.value);
  await call("take the snapshot", "write_snapshot", { req: { projectId: store.project.id, contents, note: noteInput.value } });
  noteInput.value = "";
  notify("Snapshot taken.");
  await showSnapshots();
}

// Brings the project back to the snapshot: its records are written over the current ones
// (the import replaces the whole project, so what was added since goes).
async function restoreSnapshot(snapshot) {
  await flush();
  const when = formatTime(snapshot.created) || "this snapshot";
  if (!(await confirmAction(`Restore the course as it was on ${when}? The course as it is now is saved as a snapshot first, so you can go back to it.`, "Restore", { title: "Restore snapshot", danger: false }))) return;
  const text = await call("read the snapshot", "read_snapshot", { projectId: store.project.id, path: snapshot.path });
  let records;
  try {
    ({ records } = parseProjectFile(text));
    if (records.project.id !== store.project.id) throw new Error("This snapshot belongs to another course.");
  } catch (error) {
    notify(`Could not restore the snapshot: ${error.message}`, "error");
    return;
  }
  // The restore replaces the course and clears the undo history: the way back is a snapshot.
  const note = `Before restoring the snapshot of ${when}`;
  await call("save the course before restoring", "write_snapshot",
    { req: { projectId: store.project.id, contents: composeProjectFile(courseRecords(), note), note } });
  try {
    await writeRecords(records, "restore the snapshot");
  } finally {
    await loadCourse();
  }
  await openProject(store.project.id);
  clearBuildPanel();
  notify(`Restored the snapshot. The course as it was before is kept as the snapshot “${note}”.`);
  await showSnapshots();
}

function snapshotItem(s) {
  const when = formatTime(s.created) || "Unknown time";
  return h("li", { class: "snapshot", dataset: { path: s.path } },
    h("div", {}, h("strong", { class: "note" }, s.note || "(no note)"), h("small", { class: "when" }, when)),
    h("details", {}, h("summary", {}, "Details"), h("dl", {},
      h("dt", {}, "File"), h("dd", {}, s.path), h("dt", {}, "Checksum"), h("dd", { class: "sum" }, s.sum ?? ""),
      h("dt", {}, "Taken"), h("dd", { class: "created" }, s.created ?? ""))),
    h("span", { class: "actions" },
      button("Restore", act(() => restoreSnapshot(s)), { dataset: { action: "restore-snapshot" }, "aria-label": `Restore the snapshot “${s.note || when}”` }),
      button("Delete", act(async () => {
        if (!(await confirmAction(`Delete the snapshot “${s.note || when}”?`))) return;
        await call("delete the snapshot", "delete_snapshot", { projectId: store.project.id, path: s.path });
        await showSnapshots();
      }), { class: "danger", dataset: { action: "delete-snapshot" }, "aria-label": `Delete the snapshot “${s.note || when}”` })));
}

export async function showSnapshots() {
  const list = document.getElementById("snapshots");
  const snapshots = await call("list the snapshots", "list_snapshots", { projectId: store.project.id });
  document.getElementById("snapshots-status").textContent = snapshots.length === 0 ? "No snapshots yet." : plural(snapshots.length, "snapshot");
  list.replaceChildren(...snapshots.map(snapshotItem));
}

export function setUpFiles() {
  onViewShown("files", showSnapshots);
  document.getElementById("save-archive").addEventListener("click", act(saveArchive));
  document.getElementById("open-archive").addEventListener("click", act(openArchive));
  document.getElementById("export-text").addEventListener("click", act(() => saveTextExport("text")));
  document.getElementById("export-json").addEventListener("click", act(() => saveTextExport("json")));
  document.getElementById("snapshot-form").addEventListener("submit", act((event) => { event.preventDefault(); return writeSnapshot(); }));
}

