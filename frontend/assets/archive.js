// Archives, text exports and snapshots of the open project.

import { attempt, errorText, invoke, notify, reportError } from "./api.js";
import { courseRecords, loadCourse } from "./course.js";
import { button, confirmAction, h } from "./dom.js";
import { openProject } from "./projects.js";
import { composeProjectFile, parseProjectFile } from "./project_file.js";
import { state } from "./state.js";

const fileStem = (name) => name.replace(/[^\p{L}\p{N}]+/gu, "-").replace(/^-|-$/g, "").toLowerCase() || "project";

export async function saveArchive() {
  const contents = composeProjectFile(courseRecords(), "archive");
  try {
    const saved = await invoke("save_archive",
      { req: { path: null, contents, suggestedName: `${fileStem(state.project.name)}.tessel5p` } });
    notify(`Saved the archive to ${saved.path}.`);
  } catch (error) {
    if (error === "Save canceled") notify("Saving the archive was cancelled.");
    else reportError("save the archive", error);
  }
}

// Writes the records, then links the library items the project used; an item that is no
// longer in the library is named to the author.
async function importRecords(records) {
  const { project, pages, subsections, blocks } = records;
  await invoke("import_project", { project, pages, subsections, blocks });
  for (const mediaId of Array.isArray(records.mediaIds) ? records.mediaIds : []) {
    await attempt(`link the media item ${mediaId}`, () => invoke("add_project_media", { projectId: project.id, mediaId }));
  }
}

export async function openArchive() {
  const opened = await attempt("open the archive", () => invoke("open_archive", {}));
  if (opened === undefined) return;
  if (opened === null) return notify("Opening an archive was cancelled.");
  try {
    const { records } = parseProjectFile(opened.contents);
    await importRecords(records);
    await openProject(records.project.id);
    notify(`Opened “${records.project.name}” from ${opened.path}.`);
  } catch (error) {
    reportError(`open ${opened.path}`, error);
  }
}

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

export async function saveTextExport(kind) {
  const records = courseRecords();
  const stem = fileStem(state.project.name);
  const req = kind === "json"
    ? { suggestedName: `${stem}.json`, contents: JSON.stringify(records, null, 2), filters: [{ name: "JSON", extensions: ["json"] }] }
    : { suggestedName: `${stem}.txt`, contents: outline(records), filters: [{ name: "Text", extensions: ["txt"] }] };
  const saved = await attempt("save the export", () => invoke("save_text", { req }));
  if (saved) notify(`Saved ${saved.path}.`);
  else if (saved === null) notify("Saving the export was cancelled.");
}

export async function writeSnapshot() {
  const noteInput = document.getElementById("snapshot-note");
  const contents = composeProjectFile(courseRecords(), noteInput.value);
  const saved = await attempt("write the snapshot",
    () => invoke("write_snapshot", { req: { projectId: state.project.id, contents, note: noteInput.value } }));
  if (!saved) return;
  noteInput.value = "";
  await showSnapshots();
}

// Brings the project back to the snapshot: its records are written over the current ones,
// and what was added since is deleted.
async function restoreSnapshot(snapshot) {
  if (!(await confirmAction(`Restore the project to the snapshot of ${snapshot.created}? Changes since then are lost.`, "Restore"))) return;
  try {
    const text = await invoke("read_snapshot", { projectId: state.project.id, path: snapshot.path });
    const { records } = parseProjectFile(text);
    if (records.project.id !== state.project.id) throw new Error("This snapshot belongs to another project.");
    const current = courseRecords();
    await importRecords(records);
    const kept = (list) => new Set(list.map((r) => r.id));
    const [pages, subsections, blocks] = [kept(records.pages), kept(records.subsections), kept(records.blocks)];
    for (const b of current.blocks) if (!blocks.has(b.id)) await invoke("delete_block", { blockId: b.id });
    for (const s of current.subsections) if (!subsections.has(s.id)) await invoke("delete_subsection", { subsectionId: s.id });
    for (const p of current.pages) if (!pages.has(p.id)) await invoke("delete_page", { pageId: p.id });
    await openProject(state.project.id);
    notify("Restored the snapshot.");
  } catch (error) {
    reportError("restore the snapshot", errorText(error));
    await attempt("reload the course", loadCourse);
  }
}

export async function showSnapshots() {
  const list = document.getElementById("snapshots");
  const snapshots = await attempt("list the snapshots", () => invoke("list_snapshots", { projectId: state.project.id }));
  if (!snapshots) return;
  list.replaceChildren(...snapshots.map((s) => h("li", { dataset: { path: s.path } },
    h("strong", {}, s.created || "(no time)"), " ", s.note ? h("span", {}, s.note) : null,
    h("small", {}, s.sum), h("span", { class: "actions" },
      button("Restore", () => restoreSnapshot(s), { dataset: { action: "restore-snapshot" } }),
      button("Delete", async () => {
        if (!(await confirmAction(`Delete the snapshot of ${s.created}?`))) return;
        const done = await attempt("delete the snapshot", () => invoke("delete_snapshot", { projectId: state.project.id, path: s.path }));
        if (done !== undefined) await showSnapshots();
      }, { class: "danger" })))));
  if (snapshots.length === 0) list.replaceChildren(h("li", { class: "status" }, "No snapshots yet."));
}

