// Form fields generated from a component's description (components.js): each edits one key
// of a props object in place and calls `edited()`. Keys the description does not name, and
// item keys it does not name, are left as they are.

import { notify } from "./api.js";
import { button, h, uniqueId } from "./dom.js";
import { pictureFor, choosePicture, mediaIdOf } from "./picker.js";

const requiredMark = (field) => (field.required ? h("span", { class: "required", title: "required" }, " *") : null);

function labelled(field, control, hint) {
  const id = control.id || (control.id = uniqueId("field"));
  if (field.required) control.setAttribute("aria-required", "true");
  return h("div", { class: "field" }, h("label", { for: id }, field.label, requiredMark(field)), control, hint);
}

// A value of the wrong type is shown, not overwritten: it can only be changed in Advanced.
function foreign(field, value) {
  return h("div", { class: "field" }, h("span", { class: "label" }, field.label),
    h("p", { class: "hint" }, `This holds ${JSON.stringify(value).slice(0, 60)}, which the form cannot show. Change it under Advanced.`));
}

const ofType = (value, type) => value === undefined || (type === "array" ? Array.isArray(value) : typeof value === type);

function textField(field, target, edited) {
  const value = target[field.key];
  if (!ofType(value, "string")) return foreign(field, value);
  const control = field.type === "longtext"
    ? h("textarea", { rows: 3, value: value ?? "", dataset: { key: field.key } })
    : h("input", { value: value ?? "", dataset: { key: field.key } });
  control.addEventListener("input", () => { target[field.key] = control.value; edited(); });
  return labelled(field, control);
}

function numberField(field, target, edited) {
  const value = target[field.key];
  if (!ofType(value, "number")) return foreign(field, value);
  const hint = h("p", { class: "hint error", hidden: true }, "Enter a number, for example 3 or 2.5.");
  const control = h("input", { type: "number", step: "any", value: value ?? "", dataset: { key: field.key } });
  control.addEventListener("input", () => {
    const number = control.value.trim() === "" ? NaN : Number(control.value);
    hint.hidden = Number.isFinite(number);
    control.setAttribute("aria-invalid", String(!Number.isFinite(number)));
    if (Number.isFinite(number)) { target[field.key] = number; edited(); }
  });
  return labelled(field, control, hint);
}

function selectField(field, target, edited) {
  const value = target[field.key];
  if (!ofType(value, "string")) return foreign(field, value);
  const options = [...field.options];
  if (value !== undefined && !options.some(([v]) => v === value)) options.push([value, `Other: ${value}`]);
  if (value === undefined && !options.some(([v]) => v === "")) options.unshift(["", "Not chosen"]);
  const control = h("select", { dataset: { key: field.key } },
    options.map(([v, label]) => h("option", { value: v, selected: v === (value ?? "") }, label)));
  control.addEventListener("change", () => { target[field.key] = control.value; edited(); });
  return labelled(field, control);
}

function imageField(field, target, edited, context) {
  const value = target[field.key];
  if (!ofType(value, "string")) return foreign(field, value);
  const preview = h("div", { class: "picture-preview" });
  const id = mediaIdOf(value);
  const name = id ? context.mediaName(id) : null;
  preview.replaceChildren(id ? pictureFor(id, name ?? "The chosen picture") : h("span", { class: "hint" }, "No picture chosen."));
  const pick = button(id ? "Change picture…" : "Choose picture…", async () => {
    const chosen = await choosePicture();
    if (!chosen) return;
    // The alternative text was written for the picture before: the author should know.
    if (id && chosen.id !== id && typeof target.alt === "string" && target.alt.trim() !== "") {
      notify("The picture changed: check that its alternative text still describes the new one.", "warning");
    }
    target[field.key] = `media://${chosen.id}`;
    edited({ rebuild: true, focus: `pick-${field.key}` });
  }, { dataset: { action: "choose-picture", focus: `pick-${field.key}` } });
  const remove = id ? button("Remove picture", () => { delete target[field.key]; edited({ rebuild: true }); }) : null;
  return h("div", { class: "field" }, h("span", { class: "label", id: `${field.key}-label` }, field.label, requiredMark(field)),
    preview, name ? h("p", { class: "hint" }, name) : null, h("div", { class: "inline" }, pick, remove));
}

// The moves every list item offers, by button; `move(from, to)` and `remove(i)` change the list.
function itemActions(field, i, count, move, remove) {
  const word = `${field.item} ${i + 1}`;
  return h("div", { class: "item-actions" },
    button("↑", () => move(i, i - 1), { disabled: i === 0, "aria-label": `Move ${word} up`, title: "Move up" }),
    button("↓", () => move(i, i + 1), { disabled: i === count - 1, "aria-label": `Move ${word} down`, title: "Move down" }),
    button("Remove", () => remove(i), { class: "danger", "aria-label": `Remove ${word}` }));
}

function listField(field, target, edited, context) {
  const value = target[field.key];
  if (!ofType(value, "array")) return foreign(field, value);
  const list = value ?? [];
  // `moved[i]` is where item i went (-1: removed), so a container's children follow their item.
  const rebuild = (focus, moved) => { target[field.key] = list; edited({ rebuild: true, focus, moved }); };
  const move = (from, to) => {
    const order = list.map((_, i) => i);
    order.splice(to, 0, ...order.splice(from, 1));
    list.splice(to, 0, ...list.splice(from, 1));
    const moved = [];
    order.forEach((old, now) => { moved[old] = now; });
    rebuild(`${field.key}-${to}`, moved);
  };
  const remove = (i) => {
    const moved = list.map((_, k) => (k === i ? -1 : k < i ? k : k - 1));
    list.splice(i, 1);
    rebuild(`${field.key}-add`, moved);
  };
  const items = list.map((item, i) => {
    const legend = h("legend", { tabindex: "-1", dataset: { focus: `${field.key}-${i}` } }, `${field.item} ${i + 1}`);
    if (!item || typeof item !== "object" || Array.isArray(item)) {
      return h("fieldset", { class: "item" }, legend, foreign({ label: "Content" }, item), itemActions(field, i, list.length, move, remove));
    }
    const box = h("fieldset", { class: "item" }, legend, renderFields(field.fields, item, edited, context),
      itemActions(field, i, list.length, move, remove));
    // A new item is filled in next: its first field takes the focus (a moved one keeps it on its legend).
    box.querySelector(".field input:not([data-focus]), .field textarea:not([data-focus])")?.setAttribute("data-focus", `${field.key}-${i}-first`);
    return box;
  });
  const add = button(`Add ${field.item.toLowerCase()}`, () => {
    list.push(Object.fromEntries(field.fields.map((f) => [f.key, ""])));
    rebuild(`${field.key}-${list.length - 1}-first`);
  }, { dataset: { action: `add-${field.key}`, focus: `${field.key}-add` } });
  return h("fieldset", { class: "list" }, h("legend", {}, field.label, requiredMark(field)),
    list.length === 0 ? h("p", { class: "hint" }, `No ${field.label.toLowerCase()} yet.`) : null, items, add);
}

// A question's answers: texts, the correct one chosen by its radio button.
function choicesField(field, target, edited) {
  const value = target[field.key];
  if (!ofType(value, "array") || value?.some((o) => typeof o !== "string")) return foreign(field, value);
  const list = value ?? [];
  const correct = target[field.correctKey];
  const group = uniqueId("correct");
  const rebuild = (focus) => { target[field.key] = list; edited({ rebuild: true, focus }); };
  const move = (from, to) => {
    list.splice(to, 0, ...list.splice(from, 1));
    if (correct === from) target[field.correctKey] = to;
    else if (correct === to) target[field.correctKey] = from;
    rebuild(`${field.key}-${to}`);
  };
  const remove = (i) => {
    list.splice(i, 1);
    if (typeof correct === "number" && correct > i) target[field.correctKey] = correct - 1;
    else if (correct === i) target[field.correctKey] = 0;
    rebuild(`${field.key}-add`);
  };
  const rows = list.map((option, i) => {
    const textId = uniqueId("answer");
    const radio = h("input", { type: "radio", name: group, checked: correct === i, "aria-label": `Answer ${i + 1} is the correct one`, dataset: { correct: String(i) } });
    radio.addEventListener("change", () => { target[field.correctKey] = i; edited(); });
    const input = h("input", { id: textId, value: option, dataset: { focus: `${field.key}-${i}`, answer: String(i) } });
    input.addEventListener("input", () => { list[i] = input.value; target[field.key] = list; edited(); });
    return h("div", { class: "choice" }, h("label", { class: "correct" }, radio, "Correct"),
      h("label", { for: textId, class: "visually-hidden" }, `Answer ${i + 1}`), input,
      itemActions(field, i, list.length, move, remove));
  });
  const note = typeof correct === "number" && Number.isInteger(correct) && correct >= 0 && correct < list.length
    ? null : h("p", { class: "hint error" }, "Choose the correct answer.");
  const add = button("Add answer", () => { list.push(""); rebuild(`${field.key}-${list.length - 1}`); },
    { dataset: { action: "add-answer", focus: `${field.key}-add` } });
  return h("fieldset", { class: "list" }, h("legend", {}, field.label, requiredMark(field)), rows, note, add);
}

const renderers = { text: textField, longtext: textField, number: numberField, select: selectField,
  image: imageField, list: listField, choices: choicesField };

export function renderFields(fields, target, edited, context) {
  return fields.map((field) => renderers[field.type](field, target, edited, context));
}
