// The editor of the selected block: its component, place (subsection, container and slot),
// props, progression, animation and xAPI script, with immediate JSON feedback, its
// verification findings, and media references to insert.

import { attempt, invoke } from "./api.js";
import { componentLabel, components } from "./components.js";
import { button, confirmAction, h } from "./dom.js";
import { findBlock, state } from "./state.js";
import { addBlock, reloadPage, siblings } from "./tree.js";

const jsonFields = [["props", "Props"], ["progression", "Progression"], ["animation", "Animation"]];

// Parses `text`; answers the value or the parser's complaint.
function parseJson(text) {
  try {
    return { value: JSON.parse(text) };
  } catch (error) {
    return { error: error.message };
  }
}

function jsonField(key, label, value, onValidity) {
  const area = h("textarea", { name: key, rows: key === "props" ? 10 : 3, spellcheck: "false", class: "code" });
  area.value = JSON.stringify(value, null, 2);
  const feedback = h("output", { class: "feedback", for: key });
  const check = () => {
    const parsed = parseJson(area.value);
    feedback.textContent = parsed.error ? `Not valid JSON: ${parsed.error}` : "Valid JSON";
    feedback.classList.toggle("error", Boolean(parsed.error));
    area.setAttribute("aria-invalid", parsed.error ? "true" : "false");
    onValidity();
  };
  area.addEventListener("input", check);
  queueMicrotask(check);
  return h("label", { class: "field" }, label, area, feedback);
}

// The blocks `block` may be placed in: any other block of its page that is not inside it.
function possibleParents(block) {
  const all = state.blocks.get(block.pageId) ?? [];
  const inside = new Set([block.id]);
  for (let grew = true; grew;) {
    grew = false;
    for (const b of all) if (b.parentId && inside.has(b.parentId) && !inside.has(b.id)) { inside.add(b.id); grew = true; }
  }
  return all.filter((b) => !inside.has(b.id));
}

const option = (value, label, current) => h("option", { value, selected: value === current }, label);

function findingsList(blockId) {
  const result = state.findings.get(blockId);
  if (!result) return h("p", { class: "status" }, "Not verified yet.");
  const issues = [...result.stages.schema.errors, ...result.stages.static.errors];
  if (issues.length === 0) return h("p", { class: "status ok", dataset: { findings: "0" } }, "No findings.");
  return h("ul", { class: "findings", dataset: { findings: String(issues.length) } }, issues.map((issue) =>
    h("li", {}, issue.path ? h("code", {}, issue.path) : null, " ", issue.message,
      issue.expected ? ` (expected ${issue.expected})` : null, issue.received ? ` (found ${issue.received})` : null)));
}

function insertAtCursor(area, text) {
  const start = area.selectionStart ?? area.value.length;
  area.setRangeText(text, start, area.selectionEnd ?? start, "end");
  area.dispatchEvent(new Event("input"));
  area.focus();
}

let shown = "";

export function renderBlockEditor() {
  const root = document.getElementById("block-editor");
  const block = state.selectedBlockId ? findBlock(state.selectedBlockId) : null;
  const key = block ? JSON.stringify([block, state.findings.get(block.id) ?? null, state.projectMedia.length]) : "";
  if (key === shown && root.childElementCount > 0) return;
  shown = key;
  if (!block) return root.replaceChildren(h("p", { class: "status" }, "Select a block to edit it."));

  const form = h("form", { id: "block-form" });
  const save = h("button", { type: "submit", dataset: { action: "save-block" } }, "Save block");
  const validity = () => {
    save.disabled = [...form.querySelectorAll("textarea.code")].some((a) => a.getAttribute("aria-invalid") === "true");
  };
  const known = components.some(([k]) => k === block.componentKey);
  const componentSelect = h("select", { name: "componentKey" },
    known ? null : option(block.componentKey, block.componentKey, block.componentKey),
    components.map(([k, label]) => option(k, `${label} (${k})`, block.componentKey)));
  const subsections = state.subsections.get(block.pageId) ?? [];
  const parents = possibleParents(block);
  const mediaSelect = h("select", { name: "media", "aria-label": "Media item" },
    state.projectMedia.map((m) => h("option", { value: m.id }, `${m.filename} (${m.kind})`)));
  const nestedSlot = h("input", { name: "nestedSlot", placeholder: "slot", "aria-label": "Slot of the new block" });
  const nestedComponent = h("select", { name: "nestedComponent", "aria-label": "Component of the new block" },
    components.map(([k, label]) => h("option", { value: k }, label)));

  form.append(...[
    h("h3", {}, `${componentLabel(block.componentKey)} block`),
    h("label", { class: "field" }, "Component", componentSelect),
    h("label", { class: "field" }, "Reference (optional)", h("input", { name: "ref", value: block.ref ?? "" })),
    h("label", { class: "field" }, "Subsection",
      h("select", { name: "subsectionId" }, option("", "Page body", block.subsectionId ?? ""),
        subsections.map((s) => option(s.id, s.title, block.subsectionId ?? "")))),
    h("label", { class: "field" }, "Inside block",
      h("select", { name: "parentId" }, option("", "None (top level)", block.parentId ?? ""),
        parents.map((p) => option(p.id, `${componentLabel(p.componentKey)} ${p.id.slice(0, 8)}`, block.parentId ?? "")))),
    h("label", { class: "field" }, "Slot", h("input", { name: "slot", value: block.slot ?? "" })),
    jsonFields.map(([k, label]) => jsonField(k, label, block[k], validity)),
    h("div", { class: "inline" }, mediaSelect,
      button("Insert media reference", () => {
        if (mediaSelect.value) insertAtCursor(form.elements.props, JSON.stringify(`media://${mediaSelect.value}`));
      }, { disabled: state.projectMedia.length === 0, dataset: { action: "insert-media" } })),
    h("label", { class: "field" }, "xAPI script",
      h("textarea", { name: "xapiOverride", rows: 4, spellcheck: "false", class: "script", value: block.xapiOverride ?? "" })),
    h("div", { class: "inline" }, save,
      button("Delete block", () => deleteBlock(block), { class: "danger", dataset: { action: "delete-block" } })),
    h("h4", {}, "Findings"), findingsList(block.id),
    h("h4", {}, "Add a block inside this one"),
    h("div", { class: "inline" }, nestedComponent, nestedSlot,
      button("Add inside", () => addBlock(block.pageId, nestedComponent.value,
        { parentId: block.id, slot: nestedSlot.value.trim() || null }), { dataset: { action: "add-nested" } }))].flat());
  form.addEventListener("submit", (event) => { event.preventDefault(); saveBlock(block, form); });
  root.replaceChildren(form);
}

async function saveBlock(block, form) {
  const fields = form.elements;
  const parsed = Object.fromEntries(jsonFields.map(([k]) => [k, parseJson(fields[k].value)]));
  if (Object.values(parsed).some((p) => p.error)) return;
  const text = (name) => (fields[name].value.trim() === "" ? null : fields[name].value.trim());
  const place = { subsectionId: text("subsectionId"), parentId: text("parentId"), slot: text("slot") };
  const moved = place.subsectionId !== (block.subsectionId ?? null) || place.parentId !== (block.parentId ?? null) ||
    place.slot !== (block.slot ?? null);
  // A block that moves goes to the end of its new sibling set.
  const position = moved ? Math.max(-1, ...siblings(block.pageId, place).map((b) => b.position)) + 1 : block.position;
  const record = {
    ...block, ...place, position, componentKey: fields.componentKey.value, ref: text("ref") ?? undefined,
    props: parsed.props.value, progression: parsed.progression.value, animation: parsed.animation.value,
    xapiOverride: fields.xapiOverride.value === "" ? null : fields.xapiOverride.value,
  };
  if (record.ref === undefined) delete record.ref;
  const done = await attempt("save the block", () => invoke("update_block", { block: record }));
  if (done !== undefined) await reloadPage(block.pageId);
}

async function deleteBlock(block) {
  if (!(await confirmAction(`Delete this ${componentLabel(block.componentKey)} block and every block inside it?`))) return;
  const done = await attempt("delete the block", () => invoke("delete_block", { blockId: block.id }));
  if (done === undefined) return;
  state.selectedBlockId = null;
  await reloadPage(block.pageId);
}
