// Changing the course's structure: adding, moving and deleting blocks, pages and
// subsections. Each change is one entry of the undo history.

import { call } from "./api.js";
import { componentName, starterProps } from "./components.js";
import { allBlocks, change, changed, descendants, findBlock, siblings, store } from "./store.js";

const place = (b) => ({ pageId: b.pageId, subsectionId: b.subsectionId ?? null, parentId: b.parentId ?? null, slot: b.slot ?? null });
const samePlace = (a, b) => a.pageId === b.pageId && (a.subsectionId ?? "") === (b.subsectionId ?? "") &&
  (a.parentId ?? "") === (b.parentId ?? "") && (a.slot ?? "") === (b.slot ?? "");

// Could `blockId` go into `target` without ending up inside itself?
export function canHold(blockId, target) {
  if (!target.parentId) return true;
  return target.parentId !== blockId && !descendants(blockId).some((b) => b.id === target.parentId);
}

async function writeBlock(block) {
  const record = { ...block };
  if (record.ref === undefined || record.ref === null) delete record.ref;
  await call("save the block", "update_block", { block: record });
}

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
    if (!samePlace(place(block), to)) {
      await writeBlock({ ...block, ...to, position: at });
      // Nested blocks follow their container to its new page.
      for (const inner of descendants(blockId)) if (inner.pageId !== to.pageId) await writeBlock({ ...inner, pageId: to.pageId });
    }
    await call("move the block", "reorder_blocks", { pageId: to.pageId, blockIds: ids });
  });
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
  const created = await change(`Add ${componentName(componentKey)}`, () => call("add the block", "create_block", { block }));
  store.pageId = created.pageId;
  store.blockId = created.id;
  changed("select");
  return created;
}

export async function deleteBlock(block) {
  await change(`Delete ${componentName(block.componentKey)}`, () => call("delete the block", "delete_block", { blockId: block.id }));
  if (store.blockId === block.id || !findBlock(store.blockId)) store.blockId = null;
  changed("select");
}

export async function addPage(title) {
  const page = await change("Add page", () => call("add the page", "create_page", { projectId: store.project.id, title }));
  store.pageId = page.id;
  store.blockId = null;
  changed("select");
  return page;
}

export const renamePage = (page, title) =>
  change("Rename page", () => call("rename the page", "update_page", { page: { ...page, title } }));

export async function deletePage(page) {
  await change("Delete page", () => call("delete the page", "delete_page", { pageId: page.id }));
  changed("select");
}

export const addSubsection = (pageId, title) =>
  change("Add subsection", () => call("add the subsection", "create_subsection", { pageId, title }));

export const renameSubsection = (subsection, title) =>
  change("Rename subsection", () => call("rename the subsection", "update_subsection", { subsection: { ...subsection, title } }));

export const deleteSubsection = (subsection) =>
  change("Delete subsection", () => call("delete the subsection", "delete_subsection", { subsectionId: subsection.id }));

function reordered(ids, id, index) {
  const list = ids.filter((x) => x !== id);
  list.splice(Math.max(0, Math.min(index, list.length)), 0, id);
  return list;
}

export async function movePage(pageId, index) {
  const ids = reordered(store.pages.map((p) => p.id), pageId, index);
  if (ids.join() === store.pages.map((p) => p.id).join()) return;
  await change("Move page", () => call("move the page", "reorder_pages", { projectId: store.project.id, pageIds: ids }));
}

export async function moveSubsection(pageId, subsectionId, index) {
  const current = (store.subsections.get(pageId) ?? []).map((s) => s.id);
  const ids = reordered(current, subsectionId, index);
  if (ids.join() === current.join()) return;
  await change("Move subsection", () => call("move the subsection", "reorder_subsections", { pageId, ids }));
}

// The containers of a page a block could go into, each slot in words.
export function containerSlots(blockId, pageId, slotsOf, slotLabel) {
  return allBlocks()
    .filter((b) => b.pageId === pageId && b.id !== blockId && canHold(blockId, { parentId: b.id }))
    .flatMap((b) => slotsOf(b).map((s) => ({ parentId: b.id, slot: s.slot, container: b, label: slotLabel(b, s.slot) })));
}
