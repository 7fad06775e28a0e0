// How a block reads to a learner, drawn small on its card, and a one-line summary of it for
// lists and menus. Everything from the author is put in as text.

import { calloutTypes, componentName } from "./components.js";
import { h } from "./dom.js";
import { mediaIdOf, pictureFor } from "./picker.js";

const str = (value) => (typeof value === "string" ? value : "");
const arr = (value) => (Array.isArray(value) ? value : []);
const num = (value) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const empty = (what) => h("span", { class: "placeholder" }, what);
const para = (value, what) => (str(value) ? h("p", {}, str(value)) : empty(what));

// The first words of the block's text, for menus and the outline.
export function summaryOf(block) {
  const p = block.props && typeof block.props === "object" ? block.props : {};
  const first = [p.question, p.prompt, p.title, p.body, p.label, arr(p.items)[0]?.title, arr(p.tabs)[0]?.label,
    arr(p.cards)[0]?.front].find((t) => typeof t === "string" && t.trim() !== "");
  const text = first ? first.trim().replace(/\s+/g, " ") : componentName(block.componentKey);
  return text.length > 48 ? `${text.slice(0, 47)}…` : text;
}

const previews = {
  "lm-accordion": (p) => h("div", { class: "pv-accordion" }, arr(p.items).length === 0 ? empty("No sections yet")
    : arr(p.items).map((item) => h("div", { class: "pv-section" }, h("strong", {}, "▸ ", str(item?.title) || "Untitled section"),
      str(item?.body) ? h("p", {}, str(item.body)) : null))),
  "lm-tabs": (p) => {
    const tabs = arr(p.tabs);
    if (tabs.length === 0) return empty("No tabs yet");
    return h("div", { class: "pv-tabs" }, h("div", { class: "pv-tab-row" },
      tabs.map((t, i) => h("span", { class: i === 0 ? "pv-tab current" : "pv-tab" }, str(t?.label) || "Untitled tab"))),
    para(tabs[0]?.content, "The first tab is empty"));
  },
  "lm-callout": (p) => {
    const kind = calloutTypes.find(([k]) => k === p.type);
    return h("div", { class: `pv-callout ${kind ? kind[0] : "other"}` }, h("strong", {}, kind ? kind[1] : str(p.type) || "Callout"),
      para(p.body, "No text yet"));
  },
  "lm-question": (p) => h("div", { class: "pv-question" }, para(p.question, "No question yet"),
    h("ul", {}, arr(p.options).map((o, i) => h("li", { class: i === p.correctIndex ? "correct" : "" },
      i === p.correctIndex ? "◉ " : "○ ", str(o) || "(empty answer)", i === p.correctIndex ? h("span", { class: "visually-hidden" }, " (correct)") : null)))),
  "lm-rating": (p) => {
    const max = Math.max(0, Math.min(20, Math.round(num(p.maxScore))));
    const score = Math.max(0, Math.min(max, Math.round(num(p.score))));
    if (max === 0) return empty("No stars set yet");
    return h("p", { class: "pv-rating", role: "img", "aria-label": `${score} of ${max} stars` }, "★".repeat(score), "☆".repeat(max - score));
  },
  "lm-progress": (p) => h("div", { class: "pv-progress" },
    h("progress", { value: Math.max(0, num(p.value)), max: Math.max(1, num(p.max)), "aria-label": "Progress" }),
    h("span", {}, `${num(p.value)} of ${num(p.max)}`)),
  "lm-reveal": (p) => h("div", { class: "pv-reveal" }, h("span", { class: "pv-button" }, str(p.prompt) || "Reveal"),
    para(p.content, "Nothing to reveal yet")),
  "lm-timeline": (p) => h("ol", { class: "pv-timeline" }, arr(p.items).length === 0 ? h("li", {}, empty("No events yet"))
    : arr(p.items).map((item) => h("li", {}, h("strong", {}, str(item?.date)), " ", str(item?.title),
      str(item?.body) ? h("p", {}, str(item.body)) : null))),
  "lm-cards": (p) => h("div", { class: "pv-cards" }, arr(p.cards).length === 0 ? empty("No cards yet")
    : arr(p.cards).map((card) => h("div", { class: "pv-card" }, h("span", {}, str(card?.front) || "(front)"), h("small", {}, str(card?.back))))),
  "lm-image-block": (p) => {
    const id = mediaIdOf(p.image);
    return h("div", { class: `pv-image ${str(p.layout)}` },
      id ? pictureFor(id, str(p.alt)) : h("span", { class: "pv-no-picture" }, "No picture"),
      h("div", {}, str(p.title) ? h("strong", {}, str(p.title)) : null, para(p.body, "No caption yet")));
  },
  "lm-divider": (p) => h("div", { class: `pv-divider ${str(p.style)}` }, h("hr", {}), str(p.label) ? h("span", {}, str(p.label)) : null),
};

export function previewOf(block) {
  const props = block.props && typeof block.props === "object" && !Array.isArray(block.props) ? block.props : {};
  const draw = previews[block.componentKey];
  return draw ? draw(props) : h("p", { class: "placeholder" }, "A custom block; its content is edited under Advanced.");
}
