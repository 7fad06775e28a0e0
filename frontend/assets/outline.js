// The course outline on the left: pages (each a place to drop blocks onto), their
// subsections and blocks, with rename, delete and moves by drag or by button.

import { act, notify } from "./api.js";
import { componentIcon, componentName, slotLabel } from "./components.js";
import { button, confirmAction, h, keepFocus, keyedChildren, renameInline, sameInputs } from "./dom.js";
import { leaveBlock, selectBlock } from "./inspector.js";
import { addPage, addSubsection, deletePage, deleteSubsection, movePage, moveSubsection, renamePage, renameSubsection } from "./moves.js";
import { changed, childBlocks, findBlock, siblings, store } from "./store.js";
import { summaryOf } from "./preview.js";

const moveButtons = (word, index, count, move) => [
  button("↑", act(() => move(index - 1)), { disabled: index === 0, "aria-label": `Move ${word} up`, title: "Move up", dataset: { focus: `up-${word}` } }),
  button("↓", act(() => move(index + 1)), { disabled: index === count - 1, "aria-label": `Move ${word} down`, title: "Move down", dataset: { focus: `down-${word}` } }),
];

// The rows of blocks that hold none, kept to be placed again while what they show is the
// same: a move within a long page redraws its entry without making every row anew.
const rows = new Map(); // block id -> { node, button, props, componentKey }
let rowsOfProject = null;

function blockRow(block) {
  const inner = [...new Set(childBlocks(block.id).map((b) => b.slot ?? ""))];
  const selected = store.blockId === block.id;
  const kept = rows.get(block.id);
  if (inner.length === 0 && kept && kept.props === block.props && kept.componentKey === block.componentKey) {
    kept.button.classList.toggle("selected", selected);
    if (selected) kept.button.setAttribute("aria-current", "true");
    else kept.button.removeAttribute("aria-current");
    return kept.node;
  }
  const rowButton = h("button", { type: "button", class: `outline-block${selected ? " selected" : ""}`,
    "aria-current": selected ? "true" : null, dataset: { focus: `ob-${block.id}`, blockId: block.id },
    onclick: act(() => selectBlock(block.id)) },
  h("span", { "aria-hidden": "true" }, componentIcon(block.componentKey)), " ",
  h("span", { class: "visually-hidden" }, `${componentName(block.componentKey)}: `), h("span", { class: "summary" }, summaryOf(block)));
  const node = h("li", {}, rowButton,
    inner.map((slot) => h("div", { class: "outline-slot" }, h("small", {}, slotLabel(block, slot)),
      blockTree({ pageId: block.pageId, parentId: block.id, slot: slot === "" ? null : slot }))));
  if (inner.length === 0) rows.set(block.id, { node, button: rowButton, props: block.props, componentKey: block.componentKey });
  else rows.delete(block.id);
  return node;
}

function blockTree(place) {
  const blocks = siblings(place);
  if (blocks.length === 0) return null;
  const list = h("ul", { class: "outline-blocks" });
  keyedChildren(list, blocks, (b) => b.id, blockRow);
  return list;
}

// The open page's entry as drawn before, when only its blocks changed: the rows are put in
// order where they are, so a move re-places one row, not the entry's hundreds (each row
// placed anew is laid out anew). False, with nothing changed, when a list appears or goes.
function refreshBlockTrees(entry, page) {
  const details = entry.querySelector(":scope > .page-details");
  if (!details) return false;
  const subsections = store.subsections.get(page.id) ?? [];
  const subsectionEntries = [...details.querySelectorAll(":scope > .outline-subsections > li")];
  if (subsectionEntries.length !== subsections.length) return false;
  const trees = [[{ pageId: page.id }, details.querySelector(":scope > ul.outline-blocks")],
    ...subsections.map((s, i) => [{ pageId: page.id, subsectionId: s.id }, subsectionEntries[i].querySelector(":scope > ul.outline-blocks")])];
  if (trees.some(([place, list]) => (siblings(place).length > 0) !== Boolean(list))) return false;
  for (const [place, list] of trees) if (list) keyedChildren(list, siblings(place), (b) => b.id, blockRow);
  return true;
}

function pageItem(page, index) {
  const selected = store.pageId === page.id;
  const title = h("button", { type: "button", class: "page-title", "aria-current": selected ? "page" : null,
    dataset: { focus: `page-${page.id}` }, onclick: act(async () => {
      if (store.pageId === page.id || !(await leaveBlock())) return;
      store.pageId = page.id;
      store.blockId = null;
      changed("select");
    }) }, page.title);
  const subsections = store.subsections.get(page.id) ?? [];
  const word = `page “${page.title}”`;
  return h("li", { class: `outline-page${selected ? " selected" : ""}`, dataset: { drag: `page:${page.id}`, dropItem: "", pageId: page.id } },
    h("div", { class: "row", dataset: { drop: JSON.stringify({ pageId: page.id }), accepts: "block", dropEnd: "" } },
      h("span", { class: "grip", "aria-hidden": "true" }, "⠿"), title,
      h("span", { class: "actions" }, moveButtons(word, index, store.pages.length, (to) => movePage(page.id, to)))),
    selected ? h("div", { class: "page-details" },
      h("div", { class: "inline small" },
        button("Rename", () => renameInline(title, page.title, "Page title", act(async (text) => { await renamePage(page, text); return true; })),
          { dataset: { action: "rename-page" }, "aria-label": `Rename ${word}` }),
        button("Add subsection", (event) => {
          // The new subsection's name is asked for in place, with a name to start from.
          const holder = h("span", { class: "new-subsection" });
          event.currentTarget.after(holder);
          renameInline(holder, `Subsection ${subsections.length + 1}`, "New subsection's title",
            act(async (text) => { await addSubsection(page.id, text); return true; }));
        }, { dataset: { action: "add-subsection" } }),
        button("Delete", act(async () => {
          const count = (store.blocks.get(page.id) ?? []).length;
          if (!(await leaveBlock())) return;
          if (await confirmAction(`Delete the page “${page.title}”${count ? ` and its ${count} block(s)` : ""}? You can undo this with Ctrl+Z.`)) await deletePage(page);
        }), { class: "danger", dataset: { action: "delete-page" }, "aria-label": `Delete ${word}` })),
      blockTree({ pageId: page.id }),
      subsections.length > 0 ? h("ul", { class: "outline-subsections", dataset: { drop: JSON.stringify({ subsectionsOf: page.id }), accepts: "subsection" } },
        subsections.map((s, i) => subsectionItem(page, s, i, subsections.length))) : null) : null);
}

function subsectionItem(page, subsection, index, count) {
  const heading = h("span", { class: "subsection-title" }, subsection.title);
  const word = `subsection “${subsection.title}”`;
  return h("li", { dataset: { drag: `subsection:${subsection.id}`, dropItem: "" } },
    h("div", { class: "row", dataset: { drop: JSON.stringify({ pageId: page.id, subsectionId: subsection.id }), accepts: "block", dropEnd: "" } },
      h("span", { class: "grip", "aria-hidden": "true" }, "⠿"), heading,
      h("span", { class: "actions" },
        moveButtons(word, index, count, (to) => moveSubsection(page.id, subsection.id, to)),
        button("✎", () => renameInline(heading, subsection.title, "Subsection title", act(async (text) => { await renameSubsection(subsection, text); return true; })),
          { "aria-label": `Rename ${word}`, title: "Rename" }),
        button("✕", act(async () => {
          if (!(await leaveBlock())) return;
          if (await confirmAction(`Delete the subsection “${subsection.title}”? Its blocks go back to the page body.`)) await deleteSubsection(subsection);
        }), { class: "danger", "aria-label": `Delete ${word}`, title: "Delete" }))),
    blockTree({ pageId: page.id, subsectionId: subsection.id }));
}

// What a page's entry shows: when none of it changed, the entry stays as drawn.
const pageInputs = (page, index) => ({ page, index, count: store.pages.length, selected: store.pageId === page.id,
  subsections: store.subsections.get(page.id), media: store.projectMedia });

// Draws the outline again; `pageIds` (when given) are the pages whose records changed, the
// entries of the others stay.
export function renderOutline(pageIds = undefined) {
  const root = document.getElementById("outline-pages");
  if (rowsOfProject !== store.project?.id) {
    rows.clear();
    rowsOfProject = store.project?.id ?? null;
  }
  keepFocus(() => {
    if (store.pages.length === 0) {
      root.replaceChildren(h("p", { class: "hint" }, "No pages yet."));
      return;
    }
    let list = root.querySelector(":scope > ul.outline");
    if (!list) {
      list = h("ul", { class: "outline", dataset: { drop: JSON.stringify({ pages: true }), accepts: "page" } });
      root.replaceChildren(list);
    }
    const index = new Map(store.pages.map((p, i) => [p.id, i]));
    keyedChildren(list, store.pages, (p) => p.id, (page, old) => {
      const inputs = pageInputs(page, index.get(page.id));
      const same = old && sameInputs(old.pageInputs, inputs);
      const stays = same && (!(inputs.selected && (!pageIds || pageIds.has(page.id))) || refreshBlockTrees(old, page));
      const node = stays ? old : pageItem(page, inputs.index);
      node.pageInputs = inputs;
      return node;
    });
  });
}

// The selected block moved: only the two entries concerned change.
export function markOutlineSelection(previousId) {
  for (const id of [previousId, store.blockId]) {
    const node = id ? document.querySelector(`.outline-block[data-block-id="${CSS.escape(id)}"]`) : null;
    if (!node) continue;
    node.classList.toggle("selected", id === store.blockId);
    if (id === store.blockId) node.setAttribute("aria-current", "true");
    else node.removeAttribute("aria-current");
  }
}

export function refreshOutlineBlock(blockId) {
  const node = document.querySelector(`.outline-block[data-block-id="${CSS.escape(blockId)}"] .summary`);
  const block = findBlock(blockId);
  if (node && block) node.textContent = summaryOf(block);
}

export function setUpOutline() {
  const form = document.getElementById("new-page");
  form.addEventListener("submit", act(async (event) => {
    event.preventDefault();
    const input = form.elements.title;
    const title = input.value.trim();
    if (title === "") { notify("Type the new page's title first.", "error"); input.focus(); return; }
    if (!(await leaveBlock())) return;
    input.value = "";
    try {
      await addPage(title);
    } catch (error) {
      if (input.value === "") input.value = title;
      throw error;
    }
    input.focus();
  }));
}

