// The authoring window: the start screen and the project workspace, their views, the
// keyboard shortcuts, and the redraws when the open project changes.

import { act, notify } from "./api.js";
import { showAbout } from "./about.js";
import { clearBuildPanel, setUpBuild } from "./build.js";
import { setUpDragging } from "./dnd.js";
import { setUpFiles } from "./files.js";
import { flush, hasUnsaved, leaveBlock, renderInspector } from "./inspector.js";
import { setUpMedia } from "./media.js";
import { showView } from "./views.js";
import { moveBlock, movePage, moveSubsection } from "./moves.js";
import { refreshOutlineBlock, renderOutline, setUpOutline } from "./outline.js";
import { focusCard, refreshCard, renderPageView } from "./page_view.js";
import { setUpPicker } from "./picker.js";
import { setUpProjects, showProjects } from "./projects.js";
import { closeProject, history, onChange, redo, store, undo } from "./store.js";

function renderHistoryButtons() {
  const undoButton = document.getElementById("undo");
  const redoButton = document.getElementById("redo");
  undoButton.disabled = history.done.length === 0;
  redoButton.disabled = history.undone.length === 0;
  undoButton.title = history.done.length ? `Undo ${history.done.at(-1).label} (Ctrl+Z)` : "Nothing to undo";
  redoButton.title = history.undone.length ? `Redo ${history.undone.at(-1).label} (Ctrl+Shift+Z)` : "Nothing to redo";
}

let lastProjectId = null;

function render(what) {
  const open = Boolean(store.project);
  document.getElementById("start").hidden = open;
  document.getElementById("workspace").hidden = !open;
  document.getElementById("project-name").textContent = open ? store.project.name : "";
  document.title = open ? `${store.project.name} – Lumora Studio` : "Lumora Studio";
  if (what === "history") return renderHistoryButtons();
  if (what === "projects") return;
  if (what === "content" && store.blockId) {
    refreshCard(store.blockId);
    refreshOutlineBlock(store.blockId);
    return;
  }
  if (open && store.project.id !== lastProjectId) {
    clearBuildPanel();
    showView("course");
  }
  if (!open && lastProjectId) act(showProjects)();
  lastProjectId = store.project?.id ?? null;
  if (!open) return;
  renderHistoryButtons();
  renderOutline();
  renderPageView();
  renderInspector(what === "select" || what === "project");
}

const travel = (go) => act(async () => {
  if (!(await leaveBlock())) return;
  const label = await go();
  if (label) notify(`${go === undo ? "Undid" : "Redid"}: ${label}.`);
});

const editable = (node) => node && (node.matches("input, textarea, select") || node.isContentEditable);

function onKey(event) {
  const ctrl = event.ctrlKey || event.metaKey;
  if (!store.project || !ctrl) return;
  const key = event.key.toLowerCase();
  if (key === "s") {
    event.preventDefault();
    act(async () => { if (await flush()) notify("All changes saved."); })();
  } else if ((key === "z" || key === "y") && !editable(event.target) && !document.querySelector("dialog[open]")) {
    event.preventDefault();
    travel(key === "y" || event.shiftKey ? redo : undo)();
  }
}

async function onDrop(dragged, target, index) {
  if (dragged.kind === "page" && target.pages) return movePage(dragged.id, index);
  if (dragged.kind === "subsection" && target.subsectionsOf) return moveSubsection(target.subsectionsOf, dragged.id, index);
  if (dragged.kind === "block" && target.pageId) {
    if (!(await leaveBlock())) return;
    await moveBlock(dragged.id, target, index);
    focusCard(dragged.id);
  }
}

onChange(render);
for (const tab of document.querySelectorAll("[data-view]")) {
  tab.addEventListener("click", act(async () => { if (await leaveBlock()) showView(tab.dataset.view); }));
}
document.getElementById("close-project").addEventListener("click", act(async () => { if (await leaveBlock()) closeProject(); }));
document.getElementById("undo").addEventListener("click", travel(undo));
document.getElementById("redo").addEventListener("click", travel(redo));
document.getElementById("about-button").addEventListener("click", act(showAbout));
document.addEventListener("keydown", onKey);
window.addEventListener("beforeunload", (event) => { if (hasUnsaved()) { act(flush)(); event.preventDefault(); event.returnValue = ""; } });
setUpDragging((dragged, target, index) => act(onDrop)(dragged, target, index));
setUpProjects();
setUpOutline();
setUpMedia();
setUpFiles();
setUpBuild();
setUpPicker();
// The shell calls this when the window is asked to close and waits (a few seconds at most)
// for its answer: whatever the author typed is saved first; true when nothing is left unsaved.
window.lumoraSavePending = () => flush();
