// The selected page in the middle: every block as a card that previews it as a learner reads
// it, in the page body, in its subsections and inside containers. Cards are selected with a
// click or Enter, moved by dragging or with Alt+Up and Alt+Down.

import { act } from "./api.js";
import { componentIcon, componentName, components, isContainer, slotsOf } from "./components.js";
import { button, fill, h, keepFocus } from "./dom.js";
import { plural } from "./format.js";
import { issuesOf, selectBlock, leaveBlock } from "./inspector.js";
import { addBlock, nudgeBlock } from "./moves.js";
import { currentPage, findBlock, siblings, store } from "./store.js";
import { previewOf } from "./preview.js";

function badge(block) {
  const result = store.findings?.get(block.id);
  if (!result) return null;
  const count = issuesOf(result).length;
  return count === 0 ? h("span", { class: "badge ok", title: "Checked: no problems" }, "✓")
    : h("span", { class: "badge bad" }, plural(count, "problem"));
}

function card(block) {
  const selected = store.blockId === block.id;
  const name = componentName(block.componentKey);
  const node = h("li", {
    class: `card${selected ? " selected" : ""}`, tabindex: "0", "aria-current": selected ? "true" : null,
    "aria-label": `${name} block${selected ? ", selected" : ""}. Alt+Up or Alt+Down moves it.`,
    dataset: { drag: `block:${block.id}`, dropItem: "", blockId: block.id, focus: `card-${block.id}` },
    onclick: (event) => { if (!event.target.closest(".slot-area")) act(selectBlock)(block.id); },
    onkeydown: (event) => {
      if (event.target !== node) return;
      if (event.key === "Enter" || event.key === " ") { event.preventDefault(); act(selectBlock)(block.id); }
      if (event.altKey && (event.key === "ArrowUp" || event.key === "ArrowDown")) {
        event.preventDefault();
        act(async () => { if (await leaveBlock()) await nudgeBlock(block.id, event.key === "ArrowUp" ? -1 : 1); })();
      }
    },
  },
  h("div", { class: "card-head" }, h("span", { class: "grip", "aria-hidden": "true", title: "Drag to move" }, "⠿"),
    h("span", { class: "icon", "aria-hidden": "true" }, componentIcon(block.componentKey)), h("span", { class: "name" }, name),
    badge(block)),
  h("div", { class: "preview" }, previewOf(block)),
  isContainer(block.componentKey) ? slotsOf(block).map((s) => h("div", { class: "slot-area" },
    h("span", { class: "slot-name" }, s.label),
    blockList({ pageId: block.pageId, parentId: block.id, slot: s.slot }, `Drop blocks here to put them in ${s.label}`))) : null);
  return node;
}

function blockList(place, emptyText) {
  const blocks = siblings(place);
  return h("ul", { class: "cards", dataset: { drop: JSON.stringify(place), accepts: "block" } },
    blocks.length === 0 ? h("li", { class: "drop-hint" }, emptyText) : blocks.map(card));
}

// "Add block" opens the eleven components as buttons; Escape closes them again. The open
// palette stays open when the page is drawn again (an autosave redraws the previews).
let openPalette = null;

function addControl(place, where) {
  const key = `add-${place.subsectionId ?? "body"}`;
  const menu = h("div", { class: "palette", hidden: openPalette !== key, role: "group", "aria-label": `Blocks to add to ${where}` },
    components.map((c) => button([h("span", { class: "icon", "aria-hidden": "true" }, c.icon), c.name], act(async () => {
      close();
      if (await leaveBlock()) await addBlock(c.key, place);
    }), { dataset: { component: c.key, focus: `${key}-${c.key}` } })));
  const toggle = button(`+ Add block to ${where}`, () => (menu.hidden ? open() : close()),
    { class: "add-toggle", "aria-expanded": String(openPalette === key), dataset: { action: "add-block", focus: key } });
  function open() { openPalette = key; menu.hidden = false; toggle.setAttribute("aria-expanded", "true"); menu.querySelector("button").focus(); }
  function close() { openPalette = null; menu.hidden = true; toggle.setAttribute("aria-expanded", "false"); }
  menu.addEventListener("keydown", (event) => {
    if (event.key === "Escape") { event.preventDefault(); event.stopPropagation(); close(); toggle.focus(); }
  });
  return h("div", { class: "add-block" }, toggle, menu);
}

export function renderPageView() {
  const root = document.getElementById("page-view");
  const page = currentPage();
  keepFocus(() => {
    if (!page) {
      root.replaceChildren(h("h2", { class: "pane-title" }, "Page"),
        h("p", { class: "hint" }, store.pages.length === 0 ? "This course has no pages yet. Add the first one in the outline on the left." : "Choose a page in the outline."));
      return;
    }
    const subsections = store.subsections.get(page.id) ?? [];
    fill(root,
      h("h2", { class: "pane-title", id: "page-title" }, page.title),
      h("section", { class: "area", "aria-label": "Page body" },
        blockList({ pageId: page.id }, "No blocks here yet. Add one below."),
        addControl({ pageId: page.id }, "the page")),
      subsections.map((s) => h("section", { class: "area subsection-area", "aria-labelledby": `sub-${s.id}` },
        h("h3", { id: `sub-${s.id}` }, s.title),
        blockList({ pageId: page.id, subsectionId: s.id }, "No blocks in this subsection yet."),
        addControl({ pageId: page.id, subsectionId: s.id }, `“${s.title}”`))));
  });
}

// After an edit of one block: its preview is drawn again in place, the rest stays as it is
// (so nothing moves under the author's pointer).
export function refreshCard(blockId) {
  const node = document.querySelector(`.card[data-block-id="${CSS.escape(blockId)}"] > .preview`);
  const block = findBlock(blockId);
  if (node && block) fill(node, previewOf(block));
}

export function focusCard(blockId) {
  document.querySelector(`.card[data-block-id="${CSS.escape(blockId)}"]`)?.focus();
}

