// Changing the course's structure: adding, moving and deleting blocks, pages and
// subsections. Each change is one step of the undo history and says which records it
// touched, before and after, as the back end now holds them.

import { call } from "./api.js";
import { componentName, starterProps } from "./components.js";
import { change } from "./history.js";
import { allBlocks, changed, descendants, findBlock, findPage, findSubsection, siblings, store } from "./store.js";

const place = (b) => ({ pageId: b.pageId, subsectionId: b.subsectionId ?? null, parentId: b.parentId ?? null, slot: b.slot ?? null });
const samePlace = (a, b) => a.pageId === b.pageId && (a.subsectionId ?? "") === (b.subsectionId ?? "") &&
  (a.parentId ?? "") === (b.parentId ?? "") && (a.slot ?? "") === (b.slot ?? "");

const edit = (kind, before, after) => ({ kind, id: (before ?? after).id, before, after });

// Could `blockId` go into `target` without ending up inside itself?
export function canHold(blockId, target) {
  if (!target.parentId) return true;
  return target.parentId !== blockId && !descendants(blockId).some((b) => b.id === target.parentId);
}

const writeBlock = (block) => call("save the block", "update_block", { block });

// Puts the block at `index` of the sibling set `target` (the end when index is past it).
export async function moveBlock(blockId, target, index = Infinity) {
  const block = findBlock(blockId);
  if (!block || !canHold(blockId, target)) return;
  const to = { pageId: target.pageId, subsectionId: target.parentId ? null : target.subsectionId ?? null,
    parentId: target.parentId ?? null, slot: target.parentId ? target.slot ?? null : null };
  if (to.parentId) to.pageId = findBlock(to.parentId)?.pageId ?? to.pageId;
  const others = siblings(to).filter((b) => b.id !== blockId);
  const at = Math.max(0, Math.min(index, others.length));
  const ids = others.map((b) => b.id);
  ids.splice(at, 0, blockId);
  if (samePlace(place(block), to) && siblings(to).map((b) => b.id).join() === ids.join()) return;
  await change(`Move ${componentName(block.componentKey)}`, async () => {
    const changes = new Map(); // id -> change, so a record touched twice shows its last state
    const touch = (before, after) => changes.set(before.id, edit("block", changes.get(before.id)?.before ?? before, after));
    const between = freePosition(others[at - 1], others[at]);
    if (!samePlace(place(block), to) || between !== null) {
      const moved = { ...block, ...to, position: between ?? at };
      await writeBlock(moved);
      touch(block, moved);
      // Nested blocks follow their container to its new page.
      for (const inner of descendants(blockId)) {
        if (inner.pageId === to.pageId) continue;
        const follows = { ...inner, pageId: to.pageId };
        await writeBlock(follows);
        touch(inner, follows);
      }
    }
    // Moved into a gap of the positions: that one row is all that changes.
    if (between !== null) return [...changes.values()];
    await call("move the block", "reorder_blocks", { pageId: to.pageId, blockIds: throughLastMoved(ids, (id) => changes.get(id)?.after ?? findBlock(id)) });
    // The reorder numbers only the listed blocks of that page; a nested sibling stored on
    // another page keeps its position (its index is used up all the same).
    ids.forEach((id, position) => {
      const current = changes.get(id)?.after ?? findBlock(id);
      if (current.pageId === to.pageId && current.position !== position) touch(findBlock(id), { ...current, position });
    });
    return [...changes.values()];
  });
}

// A position strictly between two neighbours' (either may be absent: the start or the end
// of the set), or null when they leave no gap. Positions are 64-bit on the back end; here
// they stay within the integers a JavaScript number holds exactly.
function freePosition(before, after) {
  const low = before?.position;
  const high = after?.position;
  if (low === undefined && high === undefined) return null;
  const candidate = low === undefined ? high - 1 : high === undefined ? low + 1 : low + Math.floor((high - low) / 2);
  const fits = (low === undefined || candidate > low) && (high === undefined || candidate < high);
  return fits && Number.isSafeInteger(candidate) ? candidate : null;
}

// A reorder numbers its list 0, 1, 2…; the records past the last one whose position
// changes already have theirs, so the list ends there (a move near the top of a long page
// writes a few rows, not all of them).
function throughLastMoved(ids, recordOf) {
  let last = -1;
  ids.forEach((id, position) => { if (recordOf(id)?.position !== position) last = position; });
  return ids.slice(0, last + 1);
}

// One place up or down among its siblings.
export async function nudgeBlock(blockId, delta) {
  const block = findBlock(blockId);
  if (!block) return;
  const list = siblings(place(block));
  const index = list.findIndex((b) => b.id === blockId) + delta;
  if (index < 0 || index >= list.length) return;
  await moveBlock(blockId, place(block), index);
}

export async function addBlock(componentKey, target) {
  const block = {
    pageId: target.pageId, subsectionId: target.parentId ? null : target.subsectionId ?? null,
    parentId: target.parentId ?? null, slot: target.parentId ? target.slot ?? null : null,
    componentKey, position: 0, props: starterProps(componentKey), progression: {}, animation: {}, xapiOverride: null,
  };
  const [created] = await change(`Add ${componentName(componentKey)}`, async () =>
    [edit("block", null, await call("add the block", "create_block", { block }))]);
  store.pageId = created.after.pageId;
  store.blockId = created.after.id;
  changed("select");
  return created.after;
}

export async function deleteBlock(block) {
  await change(`Delete ${componentName(block.componentKey)}`, async () => {
    const gone = [findBlock(block.id) ?? block, ...descendants(block.id)];
    await call("delete the block", "delete_block", { blockId: block.id });
    return gone.map((b) => edit("block", b, null));
  });
  changed("select");
}

export async function addPage(title) {
  const [page] = await change("Add page", async () =>
    [edit("page", null, await call("add the page", "create_page", { projectId: store.project.id, title }))]);
  store.pageId = page.after.id;
  store.blockId = null;
  changed("select");
  return page.after;
}

export const renamePage = (page, title) => change("Rename page", async () => {
  const after = { ...page, title };
  await call("rename the page", "update_page", { page: after });
  return [edit("page", page, after)];
});

// What a subsection's deletion does to its blocks: they stay, with no subsection.
function leaveSubsections(subsectionIds, deleted) {
  return allBlocks().filter((b) => b.subsectionId && subsectionIds.has(b.subsectionId) && !deleted.has(b.id))
    .map((b) => edit("block", b, { ...b, subsectionId: null }));
}

export async function deletePage(page) {
  await change("Delete page", async () => {
    const subsections = store.subsections.get(page.id) ?? [];
    const blocks = store.blocks.get(page.id) ?? [];
    const gone = new Map(blocks.map((b) => [b.id, b]));
    for (const b of blocks) for (const inner of descendants(b.id)) gone.set(inner.id, inner);
    await call("delete the page", "delete_page", { pageId: page.id });
    return [edit("page", page, null), ...subsections.map((s) => edit("subsection", s, null)),
      ...[...gone.values()].map((b) => edit("block", b, null)),
      ...leaveSubsections(new Set(subsections.map((s) => s.id)), new Set(gone.keys()))];
  });
  changed("select");
}

export const addSubsection = (pageId, title) => change("Add subsection", async () =>
  [edit("subsection", null, await call("add the subsection", "create_subsection", { pageId, title }))]);

export const renameSubsection = (subsection, title) => change("Rename subsection", async () => {
  const after = { ...subsection, title };
  await call("rename the subsection", "update_subsection", { subsection: after });
  return [edit("subsection", subsection, after)];
});

export const deleteSubsection = (subsection) => change("Delete subsection", async () => {
  const current = findSubsection(subsection.id) ?? subsection;
  await call("delete the subsection", "delete_subsection", { subsectionId: subsection.id });
  return [edit("subsection", current, null), ...leaveSubsections(new Set([subsection.id]), new Set())];
});

function reordered(ids, id, index) {
  const list = ids.filter((x) => x !== id);
  list.splice(Math.max(0, Math.min(index, list.length)), 0, id);
  return list;
}

// The records of `list` given positions 0, 1, 2… in the order of `ids`.
const renumbered = (kind, list, ids) => ids.map((id, position) => {
  const record = list.find((r) => r.id === id);
  return record.position === position ? null : edit(kind, record, { ...record, position });
}).filter(Boolean);

export async function movePage(pageId, index) {
  const ids = reordered(store.pages.map((p) => p.id), pageId, index);
  if (ids.join() === store.pages.map((p) => p.id).join()) return;
  await change("Move page", async () => {
    await call("move the page", "reorder_pages", { projectId: store.project.id, pageIds: throughLastMoved(ids, findPage) });
    return renumbered("page", store.pages, ids);
  });
}

export async function moveSubsection(pageId, subsectionId, index) {
  const list = store.subsections.get(pageId) ?? [];
  const current = list.map((s) => s.id);
  const ids = reordered(current, subsectionId, index);
  if (ids.join() === current.join()) return;
  await change("Move subsection", async () => {
    await call("move the subsection", "reorder_subsections", { pageId, ids: throughLastMoved(ids, (id) => list.find((s) => s.id === id)) });
    return renumbered("subsection", list, ids);
  });
}

// The containers of a page a block could go into, each slot in words.
export function containerSlots(blockId, pageId, slotsOf, slotLabel) {
  return (store.blocks.get(pageId) ?? [])
    .filter((b) => b.id !== blockId && canHold(blockId, { parentId: b.id }))
    .flatMap((b) => slotsOf(b).map((s) => ({ parentId: b.id, slot: s.slot, container: b, label: slotLabel(b, s.slot) })));
}
