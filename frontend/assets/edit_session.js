// The edit of the selected block: the draft the form changes, saving a moment after the
// author stops typing (or at once on request), and the unsaved draft kept in the page's
// local storage on every change, where neither a closed window nor a dying web process can
// take it, until it is saved. A kept draft is offered back when its block is next opened.

import { call, errorText, wellFormed } from "./api.js";
import { componentName, isContainer, slotsOf } from "./components.js";
import { confirmAction } from "./dom.js";
import { change } from "./history.js";
import { childBlocks, findBlock, store } from "./store.js";

const kSaveDelay = 700;
const kKeptKey = "lumora.unsavedBlocks";

export const session = {
  draft: null, // the selected block as the author is editing it
  base: null, // the stored record the draft started from (identity tells an outside change)
  dirty: false,
  saving: null,
  badJson: new Map(), // Advanced field -> its problem, while its text is not valid JSON
  pendingSlotMoves: [], // for containers: where each list item went, per change
  // For containers, after a save that failed part-way: child id -> { from, to }, the slot a
  // child was to leave and the one it was to take. The next save writes `to` for every
  // child still in `from`; one already moved is stored as it should be.
  unsavedChildSlots: new Map(),
  offered: null, // the kept draft offered back for this block, until the author chooses
};

let timer = null;
const stateListeners = new Set();
// Listeners get (text, kind) for the save state the window shows.
export const onSaveState = (listener) => stateListeners.add(listener);
const showState = (text, kind = "") => stateListeners.forEach((listener) => listener(text, kind));

export const hasUnsaved = () => session.dirty || session.badJson.size > 0 || session.saving !== null;

// --- Drafts kept across a closed window or a lost web process ------------------------------

function keptDrafts() {
  try {
    const value = JSON.parse(localStorage.getItem(kKeptKey) ?? "{}");
    return value && typeof value === "object" && !Array.isArray(value) ? value : {};
  } catch {
    return {};
  }
}

function writeKept(drafts) {
  try {
    if (Object.keys(drafts).length === 0) localStorage.removeItem(kKeptKey);
    else localStorage.setItem(kKeptKey, JSON.stringify(drafts));
  } catch {
    // Storage full or refused: the draft is still in the page and saved as usual.
  }
}

function keep() {
  // A draft offered back stays as it is until the author takes or discards it.
  if (!session.draft || !store.project || session.offered) return;
  const drafts = keptDrafts();
  drafts[session.draft.id] = { projectId: store.project.id, savedAt: Date.now(), record: session.draft };
  writeKept(drafts);
}

export function forgetKept(blockId) {
  if (session.offered && session.draft?.id === blockId) session.offered = null;
  const drafts = keptDrafts();
  if (!(blockId in drafts)) return;
  delete drafts[blockId];
  writeKept(drafts);
}

const editedFields = ["componentKey", "ref", "props", "progression", "animation", "xapiOverride"];
const sameContent = (a, b) => editedFields.every((k) => JSON.stringify(a[k] ?? null) === JSON.stringify(b[k] ?? null));

// The kept draft of `block`, when it holds something the stored block does not; it is
// then the draft on offer until the author takes or discards it.
export function keptDraftOf(block) {
  const kept = keptDrafts()[block.id];
  if (!kept || !kept.record || typeof kept.record !== "object") return null;
  if (sameContent(kept.record, block)) {
    forgetKept(block.id);
    return null;
  }
  session.offered = kept;
  return kept;
}

// The most recent kept draft of any block, to take the author back to it after a restart.
export function latestKept() {
  const entries = Object.entries(keptDrafts()).filter(([, kept]) => kept && typeof kept.projectId === "string");
  entries.sort(([, a], [, b]) => (b.savedAt ?? 0) - (a.savedAt ?? 0));
  return entries.length > 0 ? { blockId: entries[0][0], projectId: entries[0][1].projectId, count: entries.length } : null;
}

// --- The edit -------------------------------------------------------------------------------

export function begin(block) {
  clearTimeout(timer);
  session.draft = block ? structuredClone(block) : null;
  session.base = block;
  session.dirty = false;
  session.badJson.clear();
  session.pendingSlotMoves = [];
  session.unsavedChildSlots = new Map();
  session.offered = null;
}

// The kept draft's content over the stored block, as an edit not yet saved.
export function takeKept(kept) {
  session.offered = null;
  for (const key of editedFields) {
    if (kept.record[key] === undefined) delete session.draft[key];
    else session.draft[key] = structuredClone(kept.record[key]);
  }
  edited();
}

function schedule() {
  clearTimeout(timer);
  timer = setTimeout(() => save().catch(() => {}), kSaveDelay);
}

export function edited(moved = null) {
  session.dirty = true;
  if (moved) session.pendingSlotMoves.push(moved);
  showState("Editing…");
  keep();
  schedule();
}

// While an Advanced value is not valid JSON, the rest still saves; that value waits.
export function setBadJson(label, problem) {
  if (problem) session.badJson.set(label, problem);
  else session.badJson.delete(label);
  if (problem) showState("Advanced value has a mistake", "error");
}

// The container's children go with their item when items move or go.
function childSlotChanges(container) {
  const prefix = slotsOf(container)[0]?.slot.replace(/-\d+$/, "");
  if (!prefix || (session.pendingSlotMoves.length === 0 && session.unsavedChildSlots.size === 0)) return [];
  const changes = [];
  for (const child of childBlocks(container.id)) {
    const unsaved = session.unsavedChildSlots.get(child.id);
    let slot = unsaved && unsaved.from === (child.slot ?? "") ? unsaved.to : child.slot ?? "";
    for (const moved of session.pendingSlotMoves) {
      const match = new RegExp(`^${prefix}-(\\d+)$`).exec(slot);
      if (!match) break;
      const now = moved[Number(match[1]) - 1];
      if (now === undefined || now < 0) break;
      slot = `${prefix}-${now + 1}`;
    }
    if (slot !== (child.slot ?? "")) changes.push({ kind: "block", id: child.id, before: child, after: { ...child, slot } });
  }
  return changes;
}

// The record as update_block takes it: what the author edits from the draft, where the
// block is from the stored record (a move or undo meanwhile is not written back over);
// no empty ref, well-formed Unicode.
function storedForm(draft) {
  const stored = findBlock(draft.id) ?? draft;
  const record = wellFormed(structuredClone({ ...stored, ...Object.fromEntries(editedFields.map((k) => [k, draft[k]])) }));
  if (record.ref === undefined || record.ref === null || record.ref === "") delete record.ref;
  return record;
}

async function save() {
  clearTimeout(timer);
  if (session.saving) await session.saving.catch(() => {});
  const draft = session.draft;
  if (!draft || !session.dirty) return;
  session.dirty = false;
  showState("Saving…");
  const record = storedForm(draft);
  const before = findBlock(record.id) ?? session.base;
  const slotMoves = isContainer(record.componentKey) ? childSlotChanges(record) : [];
  session.pendingSlotMoves = [];
  session.unsavedChildSlots = new Map();
  session.saving = change(`Edit ${componentName(record.componentKey)}`, async () => {
    await call("save the block", "update_block", { block: record });
    for (const moved of slotMoves) await call("move the blocks inside", "update_block", { block: moved.after });
    // The stored record is now the draft's: the form need not be drawn again for it.
    if (session.draft?.id === record.id) session.base = record;
    return [{ kind: "block", id: record.id, before, after: record }, ...slotMoves];
  }, `edit:${record.id}`);
  try {
    await session.saving;
    if (!session.dirty && !session.offered) forgetKept(record.id);
    showState(session.badJson.size > 0 ? "Saved, except the Advanced value with a mistake" : "All changes saved",
      session.badJson.size > 0 ? "error" : "ok");
  } catch (error) {
    if (session.draft?.id === record.id) {
      session.dirty = true;
      for (const moved of slotMoves) session.unsavedChildSlots.set(moved.id, { from: moved.before.slot ?? "", to: moved.after.slot ?? "" });
    }
    showState(`Not saved: ${errorText(error)}. Your changes are kept; try Ctrl+S again.`, "error");
    throw error;
  } finally {
    session.saving = null;
  }
  if (session.dirty) schedule();
}

// Saves at once; answers true when nothing is left unsaved.
export async function flush() {
  clearTimeout(timer);
  if (session.saving) await session.saving.catch(() => {});
  if (session.dirty) await save().catch(() => {});
  return !session.dirty && session.badJson.size === 0;
}

// Before the selection goes elsewhere: saved, or the author agreed to drop what was not.
export async function leaveBlock() {
  const saved = await flush();
  if (!saved && session.dirty && !(await confirmAction("Your last changes to this block could not be saved. Leave it and lose them?", "Leave", { title: "Unsaved changes" }))) return false;
  if (session.badJson.size > 0 && !(await confirmAction(`The ${[...session.badJson.keys()].join(", ")} value under Advanced has a mistake and was not saved. Leave it and lose that change?`, "Leave", { title: "Unsaved changes" }))) return false;
  if (session.draft && !saved) forgetKept(session.draft.id);
  session.badJson.clear();
  session.dirty = false;
  return true;
}

// The block went away (deleted by the author): nothing of its edit is kept.
export function drop(blockId) {
  forgetKept(blockId);
  if (session.draft?.id !== blockId) return;
  clearTimeout(timer);
  session.dirty = false;
  session.badJson.clear();
}
