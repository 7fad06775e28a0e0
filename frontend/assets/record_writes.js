// Writes one side of a set of record changes to the back end through the records' own
// commands: records that must come back (a deleted block, page or subsection, with its
// id), records that change (update, or a reorder when only positions differ) and records
// that must go (delete).
//
// Only import_project stores a record under its own id, and it replaces the project it is
// given; so records come back through an import into a scratch project that holds none of
// them (a page names its own project, a block its own page), which is deleted at once.
// A scratch project left behind by a crash between the two calls is removed by the start
// screen (`isScratchProject`).

import { call } from "./api.js";

const kScratchMark = "lumoraUndoScratch";

export const isScratchProject = (project) => Boolean(project?.metadata && project.metadata[kScratchMark] === true);

function randomId() {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

// Containers before the blocks they hold, as the import needs.
function parentsFirst(blocks) {
  const byId = new Map(blocks.map((b) => [b.id, b]));
  const ordered = [];
  const placed = new Set();
  const place = (block, depth = 0) => {
    if (placed.has(block.id)) return;
    placed.add(block.id);
    const parent = block.parentId ? byId.get(block.parentId) : null;
    if (parent && depth < 10000) place(parent, depth + 1);
    ordered.push(block);
  };
  blocks.forEach((b) => place(b));
  return ordered;
}

async function restore(what, pages, subsections, blocks) {
  if (pages.length + subsections.length + blocks.length === 0) return;
  const now = Math.floor(Date.now() / 1000);
  const project = { id: randomId(), name: "Undo in progress", createdAt: now, updatedAt: now, metadata: { [kScratchMark]: true }, h5pSettings: {} };
  await call(what, "import_project", { project, pages, subsections, blocks: parentsFirst(blocks) });
  await call(what, "delete_project", { projectId: project.id });
}

function onlyPositionDiffers(a, b) {
  for (const key of new Set([...Object.keys(a), ...Object.keys(b)])) {
    if (key === "position" || a[key] === b[key]) continue;
    if (JSON.stringify(a[key] ?? null) !== JSON.stringify(b[key] ?? null)) return false;
  }
  return true;
}

// A reorder numbers the listed ids 0, 1, 2…; an id that names no row still uses up its
// index, so one call can give each record its own position. Answers the records it could
// not place that way (equal positions, or positions too far out to list).
const kLongestReorder = 20000;
async function reorder(what, command, parentKey, parentId, listKey, records) {
  const filler = `unused-${randomId()}`;
  const list = [];
  const rest = [];
  for (const record of records) {
    const p = record.position;
    if (!Number.isInteger(p) || p < 0 || p >= kLongestReorder || list[p] !== undefined) rest.push(record);
    else list[p] = record.id;
  }
  if (list.length > 0) {
    await call(what, command, { [parentKey]: parentId, [listKey]: Array.from(list, (id) => id ?? filler) });
  }
  return rest;
}

const kUpdate = {
  block: (what, block) => call(what, "update_block", { block }),
  page: (what, page) => call(what, "update_page", { page }),
  subsection: (what, subsection) => call(what, "update_subsection", { subsection }),
};

const groupBy = (records, keyOf) => {
  const groups = new Map();
  for (const r of records) {
    const key = keyOf(r);
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(r);
  }
  return groups;
};

async function updateAll(what, changes, side, other) {
  const moved = { block: [], page: [], subsection: [] };
  const updates = [];
  for (const c of changes) {
    if (onlyPositionDiffers(c[side], c[other])) moved[c.kind].push(c[side]);
    else updates.push(c);
  }
  const rest = [];
  for (const [pageId, blocks] of groupBy(moved.block, (b) => b.pageId)) {
    rest.push(...(await reorder(what, "reorder_blocks", "pageId", pageId, "blockIds", blocks)).map((r) => ({ kind: "block", record: r })));
  }
  for (const [projectId, pages] of groupBy(moved.page, (p) => p.projectId)) {
    rest.push(...(await reorder(what, "reorder_pages", "projectId", projectId, "pageIds", pages)).map((r) => ({ kind: "page", record: r })));
  }
  for (const [pageId, subsections] of groupBy(moved.subsection, (s) => s.pageId)) {
    rest.push(...(await reorder(what, "reorder_subsections", "pageId", pageId, "ids", subsections)).map((r) => ({ kind: "subsection", record: r })));
  }
  await Promise.all([
    ...updates.map((c) => kUpdate[c.kind](what, c[side])),
    ...rest.map(({ kind, record }) => kUpdate[kind](what, record)),
  ]);
}

// Writes `side` ("before" or "after") of `changes`; `what` names the action for errors.
export async function writeChanges(changes, side, what) {
  const other = side === "before" ? "after" : "before";
  const back = changes.filter((c) => c[side] && !c[other]);
  const kept = changes.filter((c) => c[side] && c[other]);
  const gone = changes.filter((c) => !c[side] && c[other]);
  const of = (list, kind) => list.filter((c) => c.kind === kind);
  await restore(what, of(back, "page").map((c) => c[side]), of(back, "subsection").map((c) => c[side]),
    of(back, "block").map((c) => c[side]));
  await updateAll(what, kept, side, other);
  // What goes with its container or page by the cascade is not deleted again.
  const goneIds = new Set(gone.map((c) => c.id));
  for (const c of of(gone, "block")) {
    if (!goneIds.has(c[other].parentId) && !goneIds.has(c[other].pageId)) await call(what, "delete_block", { blockId: c.id });
  }
  for (const c of of(gone, "subsection")) {
    if (!goneIds.has(c[other].pageId)) await call(what, "delete_subsection", { subsectionId: c.id });
  }
  for (const c of of(gone, "page")) await call(what, "delete_page", { pageId: c.id });
}
