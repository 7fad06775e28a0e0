// The selected page in the middle: every block as a card that previews it as a learner reads
// it, in the page body, in its subsections and inside containers. Cards are selected with a
// click or Enter, moved by dragging or with Alt+Up and Alt+Down.
//
// Drawing again keeps every card whose content did not change (a move only moves its node),
// and a long page is drawn a piece at a time so the window keeps answering meanwhile.

import { act } from "./api.js";
import { componentIcon, componentName, components, isContainer, slotsOf } from "./components.js";
import { button, h, keepFocus, keyedChildren, sameInputs } from "./dom.js";
import { plural } from "./format.js";
import { issuesOf, selectBlock, leaveBlock } from "./inspector.js";
import { addBlock, nudgeBlock } from "./moves.js";
import { currentPage, findBlock, siblings, store } from "./store.js";
import { previewOf } from "./preview.js";

// Cards drawn at once; the rest follow in pieces of this size, one task each.
const kCardsAtOnce = 60;

function badge(block) {
  const result = store.findings?.get(block.id);
  if (!result) return null;
  const count = issuesOf(result).length;
  return count === 0 ? h("span", { class: "badge ok", title: "Checked: no problems" }, "✓")
    : h("span", { class: "badge bad" }, plural(count, "problem"));
}

// What a card shows besides its children: when none of it changed, the card stays.
const cardInputs = (block) => ({ props: block.props, componentKey: block.componentKey, findings: store.findings, media: store.projectMedia });

function markSelected(node, block) {
  const selected = store.blockId === block.id;
  // Drawn again with nothing changed: the attributes stay (setting them costs a restyle).
  if (node.markedSelected === selected && node.markedKey === block.componentKey) return;
  node.markedSelected = selected;
  node.markedKey = block.componentKey;
  node.classList.toggle("selected", selected);
  node.toggleAttribute("aria-current", selected);
  if (selected) node.setAttribute("aria-current", "true");
  node.setAttribute("aria-label", `${componentName(block.componentKey)} block${selected ? ", selected" : ""}. Alt+Up or Alt+Down moves it.`);
}

function newCard(block) {
  const id = block.id;
  const node = h("li", {
    class: "card", tabindex: "0",
    dataset: { drag: `block:${id}`, dropItem: "", blockId: id, focus: `card-${id}` },
    onclick: (event) => { if (!event.target.closest(".slot-area")) act(selectBlock)(id); },
    onkeydown: (event) => {
      if (event.target !== node) return;
      if (event.key === "Enter" || event.key === " ") { event.preventDefault(); act(selectBlock)(id); }
      if (event.altKey && (event.key === "ArrowUp" || event.key === "ArrowDown")) {
        event.preventDefault();
        act(async () => { if (await leaveBlock()) await nudgeBlock(id, event.key === "ArrowUp" ? -1 : 1); })();
      }
    },
  },
  h("div", { class: "card-head" }, h("span", { class: "grip", "aria-hidden": "true", title: "Drag to move" }, "⠿"),
    h("span", { class: "icon", "aria-hidden": "true" }, componentIcon(block.componentKey)),
    h("span", { class: "name" }, componentName(block.componentKey)), badge(block)),
  h("div", { class: "preview" }, previewOf(block)),
  isContainer(block.componentKey) ? slotsOf(block).map((s) => h("div", { class: "slot-area" },
    h("span", { class: "slot-name" }, s.label),
    h("ul", { class: "cards", dataset: { drop: JSON.stringify({ pageId: block.pageId, parentId: block.id, slot: s.slot }), accepts: "block",
      empty: `Drop blocks here to put them in ${s.label}` } }))) : null);
  return node;
}

function card(block, old) {
  const inputs = cardInputs(block);
  const node = old && sameInputs(old.cardInputs, inputs) ? old : newCard(block);
  node.cardInputs = inputs;
  markSelected(node, block);
  for (const list of node.querySelectorAll(":scope > .slot-area > ul.cards")) {
    const place = JSON.parse(list.dataset.drop);
    fillList(list, { ...place, pageId: block.pageId }, list.dataset.empty);
  }
  return node;
}

// Draws the blocks of `place` into `list`; past kCardsAtOnce new cards, the rest come in
// later tasks (a newer drawing of the same list takes over).
function fillList(list, place, emptyText) {
  const blocks = siblings(place);
  const generation = (list.generation ?? 0) + 1;
  list.generation = generation;
  if (blocks.length === 0) {
    list.replaceChildren(h("li", { class: "drop-hint" }, emptyText));
    return;
  }
  const drawn = list.querySelectorAll(":scope > .card").length;
  // A new card's lists are filled before the card is placed: only later pieces need the
  // list to be on the page still.
  const draw = (count) => {
    keyedChildren(list, blocks.slice(0, count), (b) => b.id, card);
    if (count < blocks.length) {
      setTimeout(() => { if (list.generation === generation && list.isConnected) draw(count + kCardsAtOnce); }, 0);
    }
  };
  draw(Math.max(kCardsAtOnce, drawn));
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
  function open() {
    openPalette = key;
    menu.hidden = false;
    toggle.setAttribute("aria-expanded", "true");
    menu.scrollIntoView({ block: "nearest" });
    menu.querySelector("button").focus();
  }
  function close() { openPalette = null; menu.hidden = true; toggle.setAttribute("aria-expanded", "false"); }
  menu.addEventListener("keydown", (event) => {
    if (event.key === "Escape") { event.preventDefault(); event.stopPropagation(); close(); toggle.focus(); }
  });
  return h("div", { class: "add-block" }, toggle, menu);
}

function area(place, where, label, emptyText, heading = null) {
  const list = h("ul", { class: "cards", dataset: { drop: JSON.stringify(place), accepts: "block" } });
  const section = h("section", { class: place.subsectionId ? "area subsection-area" : "area", ...label }, heading, list, addControl(place, where));
  section.cards = list;
  section.emptyText = emptyText;
  return section;
}

function subsectionArea(page, s, old) {
  if (old && old.subsection === s) return old;
  const section = area({ pageId: page.id, subsectionId: s.id }, `“${s.title}”`, { "aria-labelledby": `sub-${s.id}` },
    "No blocks in this subsection yet.", h("h3", { id: `sub-${s.id}` }, s.title));
  section.subsection = s;
  return section;
}

let drawnPage = null; // the page record the view was drawn for

// Draws the selected page; `pageIds` (when given) are the pages whose records changed, so
// the view of another page stays as it is.
export function renderPageView(pageIds = undefined) {
  const root = document.getElementById("page-view");
  const page = currentPage();
  if (page && drawnPage?.id === page.id && pageIds && !pageIds.has(page.id) && drawnPage === page) return;
  keepFocus(() => {
    if (!page) {
      drawnPage = null;
      root.replaceChildren(h("h2", { class: "pane-title" }, "Page"),
        h("p", { class: "hint" }, store.pages.length === 0 ? "This course has no pages yet. Add the first one in the outline on the left." : "Choose a page in the outline."));
      return;
    }
    if (drawnPage?.id !== page.id || !root.querySelector(":scope > .subsection-areas")) {
      root.replaceChildren(h("h2", { class: "pane-title", id: "page-title" }),
        h("p", { class: "hint" }, "Click a card to edit it. Drag it, or press Alt+↑ or Alt+↓ on it, to move it."),
        area({ pageId: page.id }, "the page", { "aria-label": "Page body" }, "No blocks here yet. Add one below."),
        h("div", { class: "subsection-areas" }));
    }
    drawnPage = page;
    root.querySelector("#page-title").textContent = page.title;
    const body = root.querySelector(":scope > .area");
    fillList(body.cards, { pageId: page.id }, body.emptyText);
    const subsections = root.querySelector(":scope > .subsection-areas");
    keyedChildren(subsections, store.subsections.get(page.id) ?? [], (s) => s.id, (s, old) => subsectionArea(page, s, old));
    for (const section of subsections.children) fillList(section.cards, { pageId: page.id, subsectionId: section.subsection.id }, section.emptyText);
  });
}

// The selection moved within the drawn page: only the two cards concerned change.
export function markSelection(previousId) {
  for (const id of [previousId, store.blockId]) {
    const block = id ? findBlock(id) : null;
    const node = id ? document.querySelector(`.card[data-block-id="${CSS.escape(id)}"]`) : null;
    if (node && block) markSelected(node, block);
    else if (node) node.classList.remove("selected");
  }
}

export function focusCard(blockId) {
  document.querySelector(`.card[data-block-id="${CSS.escape(blockId)}"]`)?.focus();
}
