// The one place for the open project: its records as the back end holds them, what the
// author has selected, the last verification, and the history of edits for undo and redo.
// Every change of the course goes through here, so the history sees all of them.

import { call } from "./api.js";

export const store = {
  project: null,
  pages: [],
  subsections: new Map(), // page id -> subsections, in position order
  blocks: new Map(), // page id -> the page's blocks (flat, every level)
  projectMedia: [],
  pageId: null,
  blockId: null,
  findings: null, // block id -> BlockVerification of the last run, or null before any run
};

const listeners = new Set();
export const onChange = (listener) => listeners.add(listener);
export const changed = (what = "course") => listeners.forEach((listener) => listener(what));

export const byPosition = (a, b) => a.position - b.position;

export function allBlocks() {
  return store.pages.flatMap((page) => store.blocks.get(page.id) ?? []);
}

export const findBlock = (id) => allBlocks().find((b) => b.id === id) ?? null;
export const currentPage = () => store.pages.find((p) => p.id === store.pageId) ?? null;

// The blocks of one sibling set: the top level of a page body or subsection, or one slot.
export function siblings({ pageId, subsectionId = null, parentId = null, slot = null }) {
  const list = parentId
    ? allBlocks().filter((b) => b.parentId === parentId && (b.slot ?? "") === (slot ?? ""))
    : (store.blocks.get(pageId) ?? []).filter((b) => !b.parentId && (b.subsectionId ?? "") === (subsectionId ?? ""));
  return list.sort(byPosition);
}

export function descendants(blockId) {
  const all = allBlocks();
  const found = [];
  for (let frontier = [blockId]; frontier.length > 0;) {
    const next = all.filter((b) => frontier.includes(b.parentId));
    found.push(...next);
    frontier = next.map((b) => b.id);
  }
  return found;
}

async function loadPage(pageId) {
  const [subsections, blocks] = await Promise.all([
    call("read the page", "list_subsections", { pageId }),
    call("read the page", "list_blocks", { pageId }),
  ]);
  store.subsections.set(pageId, subsections.sort(byPosition));
  store.blocks.set(pageId, blocks);
}

export async function loadCourse() {
  const projectId = store.project.id;
  const pages = (await call("read the course", "list_pages", { projectId })).sort(byPosition);
  store.pages = pages;
  store.subsections.clear();
  store.blocks.clear();
  await Promise.all(pages.map((page) => loadPage(page.id)));
  store.projectMedia = await call("read the project's media", "list_project_media", { projectId });
  if (!pages.some((p) => p.id === store.pageId)) store.pageId = pages[0]?.id ?? null;
  if (store.blockId && !findBlock(store.blockId)) store.blockId = null;
  changed();
}

export async function openProject(projectId) {
  const project = await call("open the project", "open_project", { projectId });
  history.clear();
  Object.assign(store, { project, pageId: null, blockId: null, findings: null });
  await loadCourse();
  changed("project");
}

export function closeProject() {
  history.clear();
  Object.assign(store, { project: null, pages: [], projectMedia: [], pageId: null, blockId: null, findings: null });
  store.subsections.clear();
  store.blocks.clear();
  changed("project");
}

// Every record of the open project, as import_project takes them, and the ids of the
// library items linked to it (which import_project does not read). Nested blocks come after
// their containers, as the import needs.
export function courseRecords() {
  const blocks = [];
  const placed = new Set();
  const pending = allBlocks();
  while (pending.length > 0) {
    const ready = pending.filter((b) => !b.parentId || placed.has(b.parentId) || !pending.some((p) => p.id === b.parentId));
    const batch = ready.length > 0 ? ready : pending.slice();
    for (const b of batch) { blocks.push(b); placed.add(b.id); pending.splice(pending.indexOf(b), 1); }
  }
  return {
    project: store.project,
    pages: store.pages,
    subsections: store.pages.flatMap((page) => store.subsections.get(page.id) ?? []),
    blocks,
    mediaIds: store.projectMedia.map((item) => item.id),
  };
}

// Writes `records` over the project (import replaces it whole) and links its media again.
export async function writeRecords(records, what) {
  const { project, pages, subsections, blocks } = records;
  await call(what, "import_project", { project, pages, subsections, blocks });
  for (const mediaId of Array.isArray(records.mediaIds) ? records.mediaIds : []) {
    await call(what, "add_project_media", { projectId: project.id, mediaId });
  }
}

// Undo and redo of the open project's changes: each entry holds the course before and
// after, so any change (edit, move, delete, add) is undone the same way.
export const history = {
  done: [],
  undone: [],
  clear() { this.done = []; this.undone = []; changed("history"); },
  record(label, before) {
    this.done.push({ label, before, after: structuredClone(courseRecords()) });
    if (this.done.length > 100) this.done.shift();
    this.undone = [];
    changed("history");
  },
};

async function travel(from, to, use) {
  const entry = from.pop();
  if (!entry) return null;
  try {
    await writeRecords({ ...entry[use], project: store.project }, use === "before" ? "undo" : "redo");
  } catch (error) {
    from.push(entry);
    await loadCourse();
    throw error;
  }
  to.push(entry);
  await loadCourse();
  touchProject();
  changed("history");
  return entry.label;
}

export const undo = () => travel(history.done, history.undone, "before");
export const redo = () => travel(history.undone, history.done, "after");

// Runs `change` (which calls commands), reloads the course and records the change for undo.
export async function change(label, action) {
  const before = structuredClone(courseRecords());
  let result;
  try {
    result = await action();
  } catch (error) {
    await loadCourse().catch(() => {});
    throw error;
  }
  await loadCourse();
  history.record(label, before);
  touchProject();
  return result;
}

// The project's "changed" time follows the author's edits, a moment after the last one.
let touchTimer = null;
export function touchProject() {
  clearTimeout(touchTimer);
  touchTimer = setTimeout(async () => {
    if (!store.project) return;
    const project = store.project;
    await call("note the change time", "update_project", { project }).catch(() => {});
    if (store.project?.id === project.id) {
      store.project = await call("reread the project", "open_project", { projectId: project.id }).catch(() => store.project);
      changed("projects");
    }
  }, 1500);
}
