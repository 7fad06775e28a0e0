// The inspector: the selected block's content as a form, its place in the course, the blocks
// it holds, its findings, and the raw values behind an Advanced fold. The edit itself (the
// draft, saving, the kept unsaved text) is the edit session's.

import { act, notify } from "./api.js";
import { componentIcon, componentName, componentOf, components, isContainer, slotLabel, slotsOf } from "./components.js";
import { button, confirmAction, fill, h, uniqueId } from "./dom.js";
import { begin, drop, edited as sessionEdited, flush, forgetKept, keptDraftOf, leaveBlock, onSaveState, session, setBadJson, takeKept } from "./edit_session.js";
import { formatTime } from "./format.js";
import { findingsOf } from "./plain_findings.js";
import { renderFields } from "./form.js";
import { jsonProblem } from "./json_check.js";
import { addBlock, containerSlots, deleteBlock, moveBlock } from "./moves.js";
import { changed, descendants, findBlock, store } from "./store.js";
import { summaryOf } from "./preview.js";

export { flush, leaveBlock };
export { hasUnsaved } from "./edit_session.js";

onSaveState((text, kind) => {
  for (const node of document.querySelectorAll("[data-save-state]")) {
    node.textContent = text;
    node.className = `save-state ${kind}`;
  }
});

function edited(options = {}) {
  if (options.rebuild) {
    renderContent(options.focus);
    // A section or tab just added can take blocks at once.
    if (isContainer(session.draft.componentKey)) document.querySelector("#inspector .add-inside")?.replaceWith(addInside());
  }
  sessionEdited(options.moved ?? null);
  syncRaw("props");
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
const rawLabel = (key) => rawFields.find(([k]) => k === key)[1].replace(/ \(JSON\)$/, "");

function syncRaw(key) {
  const area = rawAreas.get(key);
  if (area && document.activeElement !== area) {
    area.value = JSON.stringify(session.draft[key], null, 2);
    setBadJson(rawLabel(key), null);
    area.parentElement.querySelector(".feedback").textContent = "";
  }
}

function rawField(key, label) {
  const area = h("textarea", { rows: key === "props" ? 8 : 3, spellcheck: "false", class: "code", id: uniqueId(key), dataset: { raw: key } });
  area.value = JSON.stringify(session.draft[key], null, 2);
  rawAreas.set(key, area);
  const feedback = h("p", { class: "feedback", role: "status" });
  area.addEventListener("input", () => {
    const problem = jsonProblem(area.value);
    feedback.textContent = problem ? `Not saved: ${problem.message}` : "";
    feedback.classList.toggle("error", Boolean(problem));
    area.setAttribute("aria-invalid", String(Boolean(problem)));
    setBadJson(rawLabel(key), problem);
    if (problem) return;
    session.draft[key] = JSON.parse(area.value);
    if (key === "props") renderContent();
    sessionEdited();
  });
  return h("div", { class: "field" }, h("label", { for: area.id }, label), area, feedback);
}

function textSetting(label, key, toValue) {
  const id = uniqueId(key);
  const control = key === "xapiOverride"
    ? h("textarea", { id, rows: 4, spellcheck: "false", class: "code", value: session.draft[key] ?? "", dataset: { setting: key } })
    : h("input", { id, value: session.draft[key] ?? "", dataset: { setting: key } });
  control.addEventListener("input", () => { session.draft[key] = toValue(control.value); edited(); });
  return h("div", { class: "field" }, h("label", { for: id }, label), control);
}

function advanced() {
  rawAreas.clear();
  const keySelect = h("select", { id: uniqueId("component") },
    componentOf(session.draft.componentKey) ? null : h("option", { value: session.draft.componentKey, selected: true }, session.draft.componentKey),
    components.map((c) => h("option", { value: c.key, selected: c.key === session.draft.componentKey }, c.name)));
  keySelect.addEventListener("change", () => { session.draft.componentKey = keySelect.value; edited(); renderInspector(true, { keepDraft: true }); });
  return h("details", { class: "advanced" }, h("summary", {}, "Advanced"),
    h("p", { class: "hint" }, "For special cases: the block's raw values. The form above covers everyday editing."),
    h("div", { class: "field" }, h("label", { for: keySelect.id }, "Component"), keySelect),
    textSetting("Reference name", "ref", (v) => (v.trim() === "" ? undefined : v.trim())),
    rawFields.map(([key, label]) => rawField(key, label)),
    textSetting("Tracking script (xAPI)", "xapiOverride", (v) => (v === "" ? null : v)));
}

export { friendlyMessage } from "./plain_findings.js";

export function issuesOf(result) {
  return result ? [...result.stages.schema.errors, ...result.stages.static.errors] : [];
}

function findings() {
  const result = store.findings?.get(session.draft.id);
  if (!result) return null;
  const found = findingsOf(session.draft.componentKey, result);
  if (issuesOf(result).length === 0) return h("p", { class: "ok", dataset: { findings: "0" } }, "✓ Checked: no problems found.");
  return h("section", { class: "findings", "aria-label": "Problems found" }, h("h3", {}, "Problems found"),
    h("ul", { dataset: { findings: String(found.length) } }, found.map((f) =>
      h("li", {}, f.where ? h("strong", {}, `${f.where}: `) : null, f.text))));
}

function placeSection() {
  const block = findBlock(session.draft.id) ?? session.draft;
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
  const slots = slotsOf(session.draft);
  if (slots.length === 0) return h("p", { class: "hint add-inside" }, "Add a section first to put blocks inside it.");
  const slotSelect = h("select", { id: uniqueId("slot") }, slots.map((s) => h("option", { value: s.slot }, s.label)));
  const kindSelect = h("select", { id: uniqueId("kind") }, components.map((c) => h("option", { value: c.key }, `${c.icon} ${c.name}`)));
  return h("section", { class: "add-inside", "aria-label": "Add a block inside" }, h("h3", {}, "Add a block inside"),
    h("div", { class: "field" }, h("label", { for: slotSelect.id }, "Into"), slotSelect),
    h("div", { class: "field" }, h("label", { for: kindSelect.id }, "Block"), kindSelect),
    button("Add inside", act(async () => {
      if (!(await leaveBlock())) return;
      await addBlock(kindSelect.value, { pageId: session.draft.pageId, parentId: session.draft.id, slot: slotSelect.value });
    }), { dataset: { action: "add-inside" } }));
}

let contentRoot = null;

function renderContent(focus) {
  if (!contentRoot) return;
  const component = componentOf(session.draft.componentKey);
  const context = { mediaName: (id) => store.projectMedia.find((m) => m.id === id)?.filename ?? null };
  if (typeof session.draft.props !== "object" || session.draft.props === null || Array.isArray(session.draft.props)) {
    contentRoot.replaceChildren(h("p", { class: "hint" }, "This block's content is not a set of fields. Change it under Advanced."));
    return;
  }
  contentRoot.replaceChildren(...(component
    ? renderFields(component.fields, session.draft.props, edited, context)
    : [h("p", { class: "hint" }, "This is a custom block: its content can be changed under Advanced.")]));
  if (component?.fields.some((f) => f.required)) contentRoot.append(h("p", { class: "hint" }, "* required"));
  if (focus) contentRoot.querySelector(`[data-focus="${CSS.escape(focus)}"]`)?.focus();
}

// The offer of a draft kept from an earlier session of the window, above the form.
function keptOffer(kept) {
  const when = typeof kept.savedAt === "number" ? formatTime(kept.savedAt / 1000) : "";
  const offer = h("section", { class: "kept-offer", role: "alert", dataset: { keptOffer: "" } },
    h("p", {}, `Changes you made to this block${when ? ` (${when})` : ""} were not saved: the window closed or stopped before they could be. Do you want them back?`),
    h("div", { class: "inline" },
      button("Restore my changes", () => { offer.remove(); takeKept(kept); renderInspector(true, { keepDraft: true }); notify("Your changes are back and being saved."); },
        { dataset: { action: "restore-kept" } }),
      button("Discard them", () => { forgetKept(session.draft.id); offer.remove(); }, { dataset: { action: "discard-kept" } })));
  return offer;
}

// Draws the inspector for the selected block; `force` redraws even while editing.
export function renderInspector(force = false, { keepDraft = false } = {}) {
  const root = document.getElementById("inspector");
  const block = store.blockId ? findBlock(store.blockId) : null;
  if (!block) {
    begin(null);
    contentRoot = null;
    root.replaceChildren(h("h2", { class: "pane-title" }, "Block"),
      h("p", { class: "hint" }, store.pages.length === 0 ? "Add a page to begin." : "Select a block on the page to edit it here."));
    return;
  }
  const sameBlock = session.draft && session.draft.id === block.id;
  if (sameBlock && !force && (session.dirty || session.saving || block === session.base)) {
    if (!session.dirty && !session.saving) {
      refreshFindings(root);
      refreshPlace(root);
    }
    return;
  }
  if (!keepDraft) begin(block);
  const kept = keepDraft ? null : keptDraftOf(block);
  contentRoot = h("div", { class: "content-fields" });
  fill(root,
    h("div", { class: "inspector-head" },
      h("h2", { class: "pane-title" }, h("span", { "aria-hidden": "true" }, componentIcon(block.componentKey)), " ", componentName(block.componentKey))),
    kept ? keptOffer(kept) : null,
    h("div", { class: "findings-slot" }, findings()),
    h("form", { class: "block-form", "aria-label": `${componentName(block.componentKey)} content`, onsubmit: (e) => { e.preventDefault(); act(flush)(); } }, contentRoot),
    isContainer(block.componentKey) ? addInside() : null,
    placeSection(),
    advanced(),
    h("div", { class: "inline danger-zone" }, button("Delete block", act(async () => {
      const inner = descendants(block.id).length;
      const what = inner > 0 ? `this ${componentName(block.componentKey)} block and the ${inner} block(s) inside it` : `this ${componentName(block.componentKey)} block`;
      if (!(await leaveBlock())) return;
      if (!(await confirmAction(`Delete ${what}? You can undo this with Ctrl+Z.`))) return;
      await deleteBlock(block);
      drop(block.id);
    }), { class: "danger", dataset: { action: "delete-block" } })));
  renderContent();
}

// The places offered change with the course around the block (its page's subsections, the
// containers beside it, their sections' names), also when the block itself stays as it is.
function refreshPlace(root) {
  const old = root.querySelector(":scope > details.place");
  if (!old || old.contains(document.activeElement)) return;
  const now = placeSection();
  now.open = old.open;
  old.replaceWith(now);
}

function refreshFindings(root) {
  const slot = root.querySelector(".findings-slot");
  if (slot) fill(slot, findings());
}
