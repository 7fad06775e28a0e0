// The inspector: the selected block's content as a form, its place in the course, the blocks
// it holds, its findings, and the raw values behind an Advanced fold. Edits are saved a
// moment after the author stops typing, when the selection changes, and on Ctrl+S.

import { act, call, errorText, wellFormed } from "./api.js";
import { componentIcon, componentName, componentOf, components, isContainer, pathLabel, slotLabel, slotsOf } from "./components.js";
import { button, confirmAction, fill, h, uniqueId } from "./dom.js";
import { renderFields } from "./form.js";
import { jsonProblem } from "./json_check.js";
import { addBlock, containerSlots, deleteBlock, moveBlock } from "./moves.js";
import { changed, courseRecords, descendants, findBlock, history, loadCourse, store, touchProject } from "./store.js";
import { summaryOf } from "./preview.js";

let draft = null; // the selected block as the author is editing it
let savedText = ""; // the block as last saved, to tell an outside change (undo) from our own
let dirty = false;
let saving = null;
let timer = null;
const badJson = new Map(); // Advanced field -> its problem, while its text is not valid JSON
let pendingSlotMoves = []; // for containers: [list key, where each item went]

// Key order does not matter when comparing records.
const canonical = (value) => JSON.stringify(value, (_, v) =>
  v && typeof v === "object" && !Array.isArray(v) ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, v[k]])) : v);

function showState(text, kind = "") {
  for (const node of document.querySelectorAll("[data-save-state]")) {
    node.textContent = text;
    node.className = `save-state ${kind}`;
  }
}

export const hasUnsaved = () => dirty || badJson.size > 0 || saving !== null;

function schedule() {
  clearTimeout(timer);
  timer = setTimeout(act(save), 700);
}

function edited(options = {}) {
  dirty = true;
  showState("Editing…");
  if (options.moved) pendingSlotMoves.push(options.moved);
  if (options.rebuild) renderContent(options.focus);
  syncRaw("props");
  schedule();
}

// The container's children go with their item when items move or go.
async function moveChildSlots(container) {
  const prefix = slotsOf(container)[0]?.slot.replace(/-\d+$/, "");
  if (!prefix || pendingSlotMoves.length === 0) return;
  const children = descendants(container.id).filter((b) => b.parentId === container.id);
  for (const child of children) {
    let slot = child.slot ?? "";
    for (const moved of pendingSlotMoves) {
      const match = new RegExp(`^${prefix}-(\\d+)$`).exec(slot);
      if (!match) break;
      const now = moved[Number(match[1]) - 1];
      if (now === undefined || now < 0) break;
      slot = `${prefix}-${now + 1}`;
    }
    if (slot !== (child.slot ?? "")) await call("move the blocks inside", "update_block", { block: { ...child, slot } });
  }
  pendingSlotMoves = [];
}

async function save() {
  clearTimeout(timer);
  if (saving) await saving;
  if (!draft || !dirty) return;
  dirty = false;
  showState("Saving…");
  const record = wellFormed(structuredClone(draft));
  if (record.ref === undefined || record.ref === null || record.ref === "") delete record.ref;
  const before = structuredClone(courseRecords());
  const container = isContainer(record.componentKey) && pendingSlotMoves.length > 0 ? record : null;
  saving = (async () => {
    await call("save the block", "update_block", { block: record });
    const list = store.blocks.get(record.pageId);
    const index = list?.findIndex((b) => b.id === record.id) ?? -1;
    if (index >= 0) list[index] = structuredClone(record);
    if (container) {
      await moveChildSlots(container);
      await loadCourse();
    }
    savedText = canonical(record);
    history.record(`Edit ${componentName(record.componentKey)}`, before);
    touchProject();
  })();
  try {
    await saving;
    showState(badJson.size > 0 ? "Saved, except the Advanced value with a mistake" : "All changes saved", badJson.size > 0 ? "error" : "ok");
  } catch (error) {
    dirty = true;
    showState(`Not saved: ${errorText(error)}. Your changes are kept; try Ctrl+S again.`, "error");
  } finally {
    saving = null;
  }
  changed(container ? "course" : "content");
  if (dirty && !document.querySelector(".save-state.error")) schedule();
}

// Saves at once; answers true when nothing is left unsaved.
export async function flush() {
  clearTimeout(timer);
  if (saving) await saving.catch(() => {});
  if (dirty) await save();
  return !dirty;
}

// Before the selection goes elsewhere: saved, or the author agreed to drop what was not.
export async function leaveBlock() {
  if (!(await flush()) && !(await confirmAction("Your last changes to this block could not be saved. Leave it and lose them?", "Leave", { title: "Unsaved changes" }))) return false;
  if (badJson.size > 0 && !(await confirmAction(`The ${[...badJson.keys()].join(", ")} value under Advanced has a mistake and was not saved. Leave it and lose that change?`, "Leave", { title: "Unsaved changes" }))) return false;
  badJson.clear();
  return true;
}

export async function selectBlock(blockId) {
  if (blockId === store.blockId) return;
  if (!(await leaveBlock())) return;
  store.blockId = blockId;
  const block = findBlock(blockId);
  if (block) store.pageId = block.pageId;
  changed("select");
}

const rawFields = [["props", "Content (JSON)"], ["progression", "Progression (JSON)"], ["animation", "Animation (JSON)"]];
const rawAreas = new Map();

function syncRaw(key) {
  const area = rawAreas.get(key);
  if (area && document.activeElement !== area) {
    area.value = JSON.stringify(draft[key], null, 2);
    badJson.delete(key);
    area.parentElement.querySelector(".feedback").textContent = "";
  }
}

function rawField(key, label) {
  const area = h("textarea", { rows: key === "props" ? 8 : 3, spellcheck: "false", class: "code", id: uniqueId(key), dataset: { raw: key } });
  area.value = JSON.stringify(draft[key], null, 2);
  rawAreas.set(key, area);
  const feedback = h("p", { class: "feedback", role: "status" });
  area.addEventListener("input", () => {
    const problem = jsonProblem(area.value);
    feedback.textContent = problem ? `Not saved: ${problem.message}` : "";
    feedback.classList.toggle("error", Boolean(problem));
    area.setAttribute("aria-invalid", String(Boolean(problem)));
    if (problem) { badJson.set(label.replace(/ \(JSON\)$/, ""), problem); showState("Advanced value has a mistake", "error"); return; }
    badJson.delete(label.replace(/ \(JSON\)$/, ""));
    draft[key] = JSON.parse(area.value);
    dirty = true;
    if (key === "props") renderContent();
    schedule();
  });
  return h("div", { class: "field" }, h("label", { for: area.id }, label), area, feedback);
}

function textSetting(label, key, toValue) {
  const id = uniqueId(key);
  const control = key === "xapiOverride"
    ? h("textarea", { id, rows: 4, spellcheck: "false", class: "code", value: draft[key] ?? "", dataset: { setting: key } })
    : h("input", { id, value: draft[key] ?? "", dataset: { setting: key } });
  control.addEventListener("input", () => { draft[key] = toValue(control.value); edited(); });
  return h("div", { class: "field" }, h("label", { for: id }, label), control);
}

function advanced() {
  rawAreas.clear();
  const keySelect = h("select", { id: uniqueId("component") },
    componentOf(draft.componentKey) ? null : h("option", { value: draft.componentKey, selected: true }, draft.componentKey),
    components.map((c) => h("option", { value: c.key, selected: c.key === draft.componentKey }, c.name)));
  keySelect.addEventListener("change", () => { draft.componentKey = keySelect.value; edited(); renderInspector(true); });
  return h("details", { class: "advanced" }, h("summary", {}, "Advanced"),
    h("p", { class: "hint" }, "For special cases: the block's raw values. The form above covers everyday editing."),
    h("div", { class: "field" }, h("label", { for: keySelect.id }, "Component"), keySelect),
    textSetting("Reference name", "ref", (v) => (v.trim() === "" ? undefined : v.trim())),
    rawFields.map(([key, label]) => rawField(key, label)),
    textSetting("Tracking script (xAPI)", "xapiOverride", (v) => (v === "" ? null : v)));
}

export function friendlyMessage(message) {
  return message.replace(/^Syntax error: (SyntaxError: )?/, "Syntax error: ").replace(/^Props is not valid JSON: /, "The content is not valid JSON: ");
}

export function issuesOf(result) {
  return result ? [...result.stages.schema.errors, ...result.stages.static.errors] : [];
}

function findings() {
  const result = store.findings?.get(draft.id);
  if (!result) return null;
  const issues = issuesOf(result);
  if (issues.length === 0) return h("p", { class: "ok", dataset: { findings: "0" } }, "✓ Checked: no problems found.");
  return h("section", { class: "findings", "aria-label": "Problems found" }, h("h3", {}, "Problems found"),
    h("ul", { dataset: { findings: String(issues.length) } }, issues.map((issue) => {
      const where = issue.path !== null ? pathLabel(draft.componentKey, issue.path) : "Tracking script";
      return h("li", {}, where ? h("strong", {}, `${where}: `) : null, friendlyMessage(issue.message));
    })));
}

function placeSection() {
  const block = findBlock(draft.id) ?? draft;
  const pageSelect = h("select", { id: uniqueId("page") }, store.pages.map((p) => h("option", { value: p.id, selected: p.id === block.pageId }, p.title)));
  const subsections = store.subsections.get(block.pageId) ?? [];
  const inside = containerSlots(block.id, block.pageId, slotsOf, slotLabel);
  const current = block.parentId ? `in:${block.parentId}:${block.slot ?? ""}` : `sub:${block.subsectionId ?? ""}`;
  const placeSelect = h("select", { id: uniqueId("place") },
    h("option", { value: "sub:", selected: current === "sub:" }, "Page body"),
    subsections.map((s) => h("option", { value: `sub:${s.id}`, selected: current === `sub:${s.id}` }, `Subsection: ${s.title}`)),
    inside.map((s) => h("option", { value: `in:${s.parentId}:${s.slot}`, selected: current === `in:${s.parentId}:${s.slot}` },
      `Inside ${componentName(s.container.componentKey)} “${summaryOf(s.container)}”: ${s.label}`)),
    block.parentId && !inside.some((s) => current === `in:${s.parentId}:${s.slot}`)
      ? h("option", { value: current, selected: true }, `Inside ${componentName(findBlock(block.parentId)?.componentKey)}: ${slotLabel(findBlock(block.parentId) ?? {}, block.slot)}`) : null);
  const move = act(async (target) => { if (await leaveBlock()) await moveBlock(block.id, target); });
  pageSelect.addEventListener("change", () => move({ pageId: pageSelect.value }));
  placeSelect.addEventListener("change", () => {
    const [kind, id, ...slot] = placeSelect.value.split(":");
    move(kind === "sub" ? { pageId: block.pageId, subsectionId: id || null } : { pageId: block.pageId, parentId: id, slot: slot.join(":") || null });
  });
  return h("details", { class: "place" }, h("summary", {}, "Place in the course"),
    h("div", { class: "field" }, h("label", { for: pageSelect.id }, "Page"), pageSelect),
    h("div", { class: "field" }, h("label", { for: placeSelect.id }, "Where on the page"), placeSelect));
}

function addInside() {
  const slots = slotsOf(draft);
  if (slots.length === 0) return h("p", { class: "hint" }, "Add a section first to put blocks inside it.");
  const slotSelect = h("select", { id: uniqueId("slot") }, slots.map((s) => h("option", { value: s.slot }, s.label)));
  const kindSelect = h("select", { id: uniqueId("kind") }, components.map((c) => h("option", { value: c.key }, `${c.icon} ${c.name}`)));
  return h("section", { class: "add-inside", "aria-label": "Add a block inside" }, h("h3", {}, "Add a block inside"),
    h("div", { class: "field" }, h("label", { for: slotSelect.id }, "Into"), slotSelect),
    h("div", { class: "field" }, h("label", { for: kindSelect.id }, "Block"), kindSelect),
    button("Add inside", act(async () => {
      if (!(await leaveBlock())) return;
      await addBlock(kindSelect.value, { pageId: draft.pageId, parentId: draft.id, slot: slotSelect.value });
    }), { dataset: { action: "add-inside" } }));
}

let contentRoot = null;

function renderContent(focus) {
  if (!contentRoot) return;
  const component = componentOf(draft.componentKey);
  const context = { mediaName: (id) => store.projectMedia.find((m) => m.id === id)?.filename ?? null };
  if (typeof draft.props !== "object" || draft.props === null || Array.isArray(draft.props)) {
    contentRoot.replaceChildren(h("p", { class: "hint" }, "This block's content is not a set of fields. Change it under Advanced."));
    return;
  }
  contentRoot.replaceChildren(...(component
    ? renderFields(component.fields, draft.props, edited, context)
    : [h("p", { class: "hint" }, "This is a custom block: its content can be changed under Advanced.")]));
  if (component?.fields.some((f) => f.required)) contentRoot.append(h("p", { class: "hint" }, "* required"));
  if (focus) contentRoot.querySelector(`[data-focus="${CSS.escape(focus)}"]`)?.focus();
}

// Draws the inspector for the selected block; `force` redraws even while editing.
export function renderInspector(force = false) {
  const root = document.getElementById("inspector");
  const block = store.blockId ? findBlock(store.blockId) : null;
  if (!block) {
    draft = null;
    contentRoot = null;
    savedText = "";
    dirty = false;
    clearTimeout(timer);
    root.replaceChildren(h("h2", { class: "pane-title" }, "Block"),
      h("p", { class: "hint" }, store.pages.length === 0 ? "Add a page to begin." : "Select a block on the page to edit it here."));
    return;
  }
  const sameBlock = draft && draft.id === block.id;
  if (sameBlock && !force && (dirty || saving || canonical(block) === savedText)) {
    if (!dirty && !saving) return refreshFindings(root);
    return;
  }
  draft = structuredClone(block);
  savedText = canonical(block);
  badJson.clear();
  pendingSlotMoves = [];
  contentRoot = h("div", { class: "content-fields" });
  fill(root,
    h("div", { class: "inspector-head" },
      h("h2", { class: "pane-title" }, h("span", { "aria-hidden": "true" }, componentIcon(block.componentKey)), " ", componentName(block.componentKey))),
    h("div", { class: "findings-slot" }, findings()),
    h("form", { class: "block-form", "aria-label": `${componentName(block.componentKey)} content`, onsubmit: (e) => { e.preventDefault(); act(flush)(); } }, contentRoot),
    isContainer(block.componentKey) ? addInside() : null,
    placeSection(),
    advanced(),
    h("div", { class: "inline danger-zone" }, button("Delete block", act(async () => {
      const inner = descendants(block.id).length;
      const what = inner > 0 ? `this ${componentName(block.componentKey)} block and the ${inner} block(s) inside it` : `this ${componentName(block.componentKey)} block`;
      if (!(await confirmAction(`Delete ${what}? You can undo this with Ctrl+Z.`))) return;
      clearTimeout(timer);
      dirty = false;
      badJson.clear();
      await deleteBlock(block);
    }), { class: "danger", dataset: { action: "delete-block" } })));
  renderContent();
}

function refreshFindings(root) {
  const slot = root.querySelector(".findings-slot");
  if (slot) fill(slot, findings());
}
