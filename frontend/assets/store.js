// The one place for the open project: its records as the back end holds them, indexed by id,
// what the author has selected and the last verification. Records are never changed in
// place: a change puts a new record object in, so a view can tell by identity what changed.
// Every change of the course goes through `change` or the history (history.js), which say
// which records they touched.

import { call } from "./api.js";

export const store = {
  project: null,
  pages: [], // position order
  subsections: new Map(), // page id -> subsections, in position order
  blocks: new Map(), // page id -> the page's blocks (flat, every level)
  projectMedia: [],
  pageId: null,
  blockId: null,
  findings: null, // block id -> BlockVerification of the last run, or null before any run
};

const blockById = new Map();
const childrenById = new Map(); // container id -> the blocks nested in it, every slot

const listeners = new Set();
export const onChange = (listener) => listeners.add(listener);
// For "course": `pageIds`, the pages whose records changed (undefined: any of them), and
// `changes`, the records' changes when known.
export const changed = (what = "course", pageIds = undefined, changes = undefined) =>
  listeners.forEach((listener) => listener(what, pageIds, changes));

const kPlaceKeys = ["pageId", "subsectionId", "parentId", "slot", "position", "componentKey"];
// Whether `changes` only changed what blocks hold, not where they are or what they are.
export const contentOnly = (changes) => Boolean(changes) && changes.every((c) => c.kind === "block" && c.before && c.after &&
  kPlaceKeys.every((k) => (c.before[k] ?? null) === (c.after[k] ?? null)));

export const byPosition = (a, b) => a.position - b.position;

export const findBlock = (id) => blockById.get(id) ?? null;
export const findPage = (id) => store.pages.find((p) => p.id === id) ?? null;
export const currentPage = () => findPage(store.pageId);
export const childBlocks = (id) => childrenById.get(id) ?? [];
export const blockCount = () => blockById.size;

export function findSubsection(id) {
  for (const list of store.subsections.values()) {
    const found = list.find((s) => s.id === id);
    if (found) return found;
  }
  return null;
}

export function allBlocks() {
  return store.pages.flatMap((page) => store.blocks.get(page.id) ?? []);
}

// The blocks of one sibling set: the top level of a page body or subsection, or one slot.
export function siblings({ pageId, subsectionId = null, parentId = null, slot = null }) {
  const list = parentId
    ? childBlocks(parentId).filter((b) => (b.slot ?? "") === (slot ?? ""))
    : (store.blocks.get(pageId) ?? []).filter((b) => !b.parentId && (b.subsectionId ?? "") === (subsectionId ?? ""));
  return list.sort(byPosition);
}

// Every block nested in `blockId`, containers before what they hold.
export function descendants(blockId) {
  const found = [];
  const seen = new Set([blockId]);
  for (let i = -1; i < found.length; ++i) {
    for (const child of childBlocks(i < 0 ? blockId : found[i].id)) {
      if (!seen.has(child.id)) { seen.add(child.id); found.push(child); }
    }
  }
  return found;
}

function unindexBlock(block) {
  blockById.delete(block.id);
  const list = store.blocks.get(block.pageId);
  const at = list?.findIndex((b) => b.id === block.id) ?? -1;
  if (at >= 0) list.splice(at, 1);
  if (block.parentId) {
    const children = childrenById.get(block.parentId);
    const index = children?.findIndex((b) => b.id === block.id) ?? -1;
    if (index >= 0) children.splice(index, 1);
  }
  return at;
}

function indexBlock(block, at = -1) {
  blockById.set(block.id, block);
  if (!store.blocks.has(block.pageId)) store.blocks.set(block.pageId, []);
  const list = store.blocks.get(block.pageId);
  if (at >= 0 && at <= list.length) list.splice(at, 0, block);
  else list.push(block);
  if (block.parentId) {
    if (!childrenById.has(block.parentId)) childrenById.set(block.parentId, []);
    childrenById.get(block.parentId).push(block);
  }
}

function putBlock(block) {
  const old = blockById.get(block.id);
  const at = old ? unindexBlock(old) : -1;
  indexBlock(block, old && old.pageId === block.pageId ? at : -1);
}

function dropBlock(id) {
  const old = blockById.get(id);
  if (old) unindexBlock(old);
}

function putPage(page) {
  const list = store.pages.filter((p) => p.id !== page.id);
  list.push(page);
  store.pages = list.sort(byPosition);
  if (!store.blocks.has(page.id)) store.blocks.set(page.id, []);
  if (!store.subsections.has(page.id)) store.subsections.set(page.id, []);
}

function dropPage(id) {
  store.pages = store.pages.filter((p) => p.id !== id);
  store.subsections.delete(id);
  for (const block of [...(store.blocks.get(id) ?? [])]) dropBlock(block.id);
  store.blocks.delete(id);
}

function putSubsection(subsection) {
  dropSubsection(subsection.id);
  const list = [...(store.subsections.get(subsection.pageId) ?? []), subsection];
  store.subsections.set(subsection.pageId, list.sort(byPosition));
}

function dropSubsection(id) {
  for (const [pageId, list] of store.subsections) {
    if (list.some((s) => s.id === id)) store.subsections.set(pageId, list.filter((s) => s.id !== id));
  }
}

const kPut = { page: putPage, subsection: putSubsection, block: putBlock };
const kDrop = { page: dropPage, subsection: dropSubsection, block: dropBlock };

// Puts each change's `side` ("before" or "after") into the model: a record, or its absence.
export function applyChanges(changes, side) {
  for (const c of changes) {
    const record = c[side];
    if (record) kPut[c.kind](record);
    else kDrop[c.kind](c.id);
  }
  if (store.blockId && !findBlock(store.blockId)) store.blockId = null;
  if (store.pageId && !findPage(store.pageId)) store.pageId = store.pages[0]?.id ?? null;
}

// The pages a list of changes touched, for the views to draw again.
export function pagesOf(changes) {
  const pages = new Set();
  for (const c of changes) {
    for (const record of [c.before, c.after]) {
      if (!record) continue;
      pages.add(c.kind === "page" ? record.id : record.pageId);
    }
  }
  return pages;
}

function clearRecords() {
  store.pages = [];
  store.subsections.clear();
  store.blocks.clear();
  blockById.clear();
  childrenById.clear();
}

export async function loadCourse() {
  const projectId = store.project.id;
  const pages = (await call("read the course", "list_pages", { projectId })).sort(byPosition);
  const perPage = await Promise.all(pages.map((page) => Promise.all([
    call("read the page", "list_subsections", { pageId: page.id }),
    call("read the page", "list_blocks", { pageId: page.id }),
  ])));
  const media = await call("read the course's media", "list_project_media", { projectId });
  clearRecords();
  store.pages = pages;
  pages.forEach((page, i) => {
    const [subsections, blocks] = perPage[i];
    store.subsections.set(page.id, subsections.sort(byPosition));
    store.blocks.set(page.id, []);
    for (const block of blocks) indexBlock(block);
  });
  store.projectMedia = media;
  if (!pages.some((p) => p.id === store.pageId)) store.pageId = pages[0]?.id ?? null;
  if (store.blockId && !findBlock(store.blockId)) store.blockId = null;
  changed();
}

const projectListeners = new Set();
// Called when the open project changes (opened, closed): the history starts afresh.
export const onProjectChange = (listener) => projectListeners.add(listener);

export async function openProject(projectId) {
  const project = await call("open the course", "open_project", { projectId });
  projectListeners.forEach((listener) => listener());
  Object.assign(store, { project, pageId: null, blockId: null, findings: null });
  await loadCourse();
  changed("project");
}

export function closeProject() {
  projectListeners.forEach((listener) => listener());
  Object.assign(store, { project: null, projectMedia: [], pageId: null, blockId: null, findings: null });
  clearRecords();
  changed("project");
}

// Every record of the open project, as import_project takes them, and the ids of the
// library items linked to it (which import_project does not read). Nested blocks come after
// their containers, as the import needs.
export function courseRecords() {
  const blocks = [];
  const placed = new Set();
  const place = (block) => {
    if (placed.has(block.id)) return;
    placed.add(block.id);
    blocks.push(block);
    for (const child of childBlocks(block.id)) place(child);
  };
  const all = allBlocks();
  for (const block of all) if (!block.parentId || !blockById.has(block.parentId)) place(block);
  for (const block of all) place(block); // blocks caught in a loop of containers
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

// The project's "changed" time follows the author's edits, a moment after the last one.
let touchTimer = null;
export function touchProject() {
  clearTimeout(touchTimer);
  touchTimer = setTimeout(async () => {
    if (!store.project) return;
    const project = store.project;
    await call("note the change time", "update_project", { project }).catch(() => {});
    if (store.project?.id === project.id) {
      store.project = await call("reread the course", "open_project", { projectId: project.id }).catch(() => store.project);
      changed("projects");
    }
  }, 1500);
}
