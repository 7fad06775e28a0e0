// The course tree of the open project: pages, their subsections and blocks (nested blocks
// under their container, by slot). Create, rename, delete, reorder by drag or up/down.

import { attempt, invoke, notify } from "./api.js";
import { componentLabel, components, starterProps } from "./components.js";
import { loadCourse, loadPage } from "./course.js";
import { button, confirmAction, h, renameInline, sortable } from "./dom.js";
import { byPosition, changed, state } from "./state.js";

// The ids with `id` moved one place by `delta`, or null at either end.
function shifted(ids, id, delta) {
  const from = ids.indexOf(id);
  const to = from + delta;
  if (from < 0 || to < 0 || to >= ids.length) return null;
  const copy = [...ids];
  [copy[from], copy[to]] = [copy[to], copy[from]];
  return copy;
}

const reorderers = {
  page: (ids) => invoke("reorder_pages", { projectId: state.project.id, pageIds: ids }),
  subsection: (ids, pageId) => invoke("reorder_subsections", { pageId, ids }),
  block: (ids, pageId) => invoke("reorder_blocks", { pageId, blockIds: ids }),
};

async function reorder(kind, ids, pageId) {
  const done = await attempt(`reorder the ${kind}s`, () => reorderers[kind](ids, pageId));
  if (done === undefined) return;
  if (kind === "page") await attempt("reload the course", loadCourse);
  else await reloadPage(pageId);
}

async function reloadPage(pageId) {
  await attempt("reload the page", () => loadPage(pageId));
  changed();
}

function moveButtons(kind, ids, id, pageId) {
  return [
    button("↑", () => { const next = shifted(ids, id, -1); if (next) reorder(kind, next, pageId); },
      { title: "Move up", "aria-label": "Move up", dataset: { action: "move-up" } }),
    button("↓", () => { const next = shifted(ids, id, 1); if (next) reorder(kind, next, pageId); },
      { title: "Move down", "aria-label": "Move down", dataset: { action: "move-down" } }),
  ];
}

// The blocks of one sibling set: top level of a page body or subsection, or one container slot.
export function siblings(pageId, { subsectionId = null, parentId = null, slot = null }) {
  const all = state.blocks.get(pageId) ?? [];
  const list = parentId
    ? all.filter((b) => b.parentId === parentId && (b.slot ?? "") === (slot ?? ""))
    : all.filter((b) => !b.parentId && (b.subsectionId ?? "") === (subsectionId ?? ""));
  return list.sort(byPosition);
}

export async function addBlock(pageId, componentKey, place) {
  const block = {
    pageId, subsectionId: place.subsectionId ?? null, parentId: place.parentId ?? null, slot: place.slot ?? null,
    componentKey, position: 0, props: starterProps(componentKey), progression: {}, animation: {}, xapiOverride: null,
  };
  const created = await attempt("add the block", () => invoke("create_block", { block }));
  if (!created) return;
  state.selectedBlockId = created.id;
  await reloadPage(pageId);
}

function addBlockForm(pageId, place) {
  const select = h("select", { name: "component", "aria-label": "Component" },
    components.map(([key, label]) => h("option", { value: key }, `${label} (${key})`)));
  return h("form", { class: "inline add-block", dataset: { action: "add-block-form" },
    onsubmit: (event) => { event.preventDefault(); addBlock(pageId, select.value, place); } },
  select, h("button", { type: "submit" }, "Add block"));
}

function findingsBadge(blockId) {
  const result = state.findings.get(blockId);
  if (!result) return null;
  const count = result.stages.schema.errors.length + result.stages.static.errors.length;
  return result.overallPassed
    ? h("span", { class: "badge ok", title: "Verified" }, "✓")
    : h("span", { class: "badge bad", title: "Findings" }, `${count} finding(s)`);
}

function blockList(pageId, place) {
  const blocks = siblings(pageId, place);
  const ids = blocks.map((b) => b.id);
  const list = h("ul", { class: "blocks" }, blocks.map((block) => blockItem(block, ids)));
  sortable(list, (order) => reorder("block", order, pageId));
  return list;
}

function blockItem(block, ids) {
  const all = state.blocks.get(block.pageId) ?? [];
  const slots = [...new Set(all.filter((b) => b.parentId === block.id).map((b) => b.slot ?? ""))].sort();
  const selected = state.selectedBlockId === block.id;
  return h("li", { class: `block${selected ? " selected" : ""}`, draggable: "true", dataset: { id: block.id, kind: "block" } },
    h("div", { class: "row" },
      h("button", { type: "button", class: "link title", dataset: { action: "select-block" },
        onclick: () => { state.selectedBlockId = block.id; changed(); } },
      componentLabel(block.componentKey), h("small", {}, block.componentKey), block.ref ? h("small", {}, block.ref) : null),
      findingsBadge(block.id),
      h("span", { class: "actions" }, moveButtons("block", ids, block.id, block.pageId))),
    slots.map((slot) => h("div", { class: "slot" }, h("small", {}, `slot ${slot === "" ? "(none)" : slot}`),
      blockList(block.pageId, { parentId: block.id, slot: slot === "" ? null : slot }))));
}

async function addPage(event) {
  event.preventDefault();
  const input = event.target.elements.title;
  const title = input.value.trim();
  if (title === "") return notify("Give the page a title first.", "error");
  const page = await attempt("add the page", () => invoke("create_page", { projectId: state.project.id, title }));
  if (!page) return;
  input.value = "";
  await attempt("reload the course", loadCourse);
}

async function addSubsection(pageId) {
  const title = `Subsection ${(state.subsections.get(pageId)?.length ?? 0) + 1}`;
  const created = await attempt("add the subsection", () => invoke("create_subsection", { pageId, title }));
  if (created) await reloadPage(pageId);
}

function renameTitle(node, record, command, key, reload) {
  renameInline(node, record.title, "New title", async (title) => {
    const done = await attempt("rename it", () => invoke(command, { [key]: { ...record, title } }));
    if (done === undefined) return false;
    await reload();
    return true;
  });
}

async function deleteRecord(what, title, command, args, reload) {
  if (!(await confirmAction(`Delete the ${what} “${title}”?`))) return;
  const done = await attempt(`delete the ${what}`, () => invoke(command, args));
  if (done !== undefined) await reload();
}

function subsectionItem(page, subsection, ids) {
  const heading = h("h4", {}, subsection.title);
  const reload = () => reloadPage(page.id);
  return h("li", { class: "subsection", draggable: "true", dataset: { id: subsection.id, kind: "subsection" } },
    h("div", { class: "row" }, heading, h("span", { class: "actions" },
      moveButtons("subsection", ids, subsection.id, page.id),
      button("Rename", () => renameTitle(heading, subsection, "update_subsection", "subsection", reload)),
      button("Delete", () => deleteRecord("subsection", subsection.title, "delete_subsection",
        { subsectionId: subsection.id }, reload), { class: "danger" }))),
    blockList(page.id, { subsectionId: subsection.id }),
    addBlockForm(page.id, { subsectionId: subsection.id }));
}

function pageItem(page, ids) {
  const heading = h("h3", {}, page.title);
  const subsections = state.subsections.get(page.id) ?? [];
  const subsectionIds = subsections.map((s) => s.id);
  const subsectionList = h("ul", { class: "subsections" }, subsections.map((s) => subsectionItem(page, s, subsectionIds)));
  sortable(subsectionList, (order) => reorder("subsection", order, page.id));
  const reload = () => attempt("reload the course", loadCourse);
  return h("li", { class: "page", draggable: "true", dataset: { id: page.id, kind: "page" } },
    h("div", { class: "row" }, heading, h("span", { class: "actions" },
      moveButtons("page", ids, page.id),
      button("Rename", () => renameTitle(heading, page, "update_page", "page", reload), { dataset: { action: "rename-page" } }),
      button("Add subsection", () => addSubsection(page.id), { dataset: { action: "add-subsection" } }),
      button("Delete", () => deleteRecord("page", page.title, "delete_page", { pageId: page.id }, reload),
        { class: "danger", dataset: { action: "delete-page" } }))),
    blockList(page.id, {}),
    addBlockForm(page.id, {}),
    subsectionList);
}

export function renderTree() {
  const root = document.getElementById("course-tree");
  if (!state.project) return root.replaceChildren();
  const ids = state.pages.map((p) => p.id);
  const pages = h("ul", { class: "pages" }, state.pages.map((page) => pageItem(page, ids)));
  sortable(pages, (order) => reorder("page", order));
  root.replaceChildren(
    h("form", { id: "new-page", class: "inline", onsubmit: addPage },
      h("input", { name: "title", placeholder: "New page title", "aria-label": "New page title" }),
      h("button", { type: "submit" }, "Add page")),
    state.pages.length === 0 ? h("p", { class: "status" }, "No pages yet.") : pages);
}

export { reloadPage };
