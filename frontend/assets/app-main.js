// The authoring window: the start screen and the project workspace, their views, the
// keyboard shortcuts, and the redraws when the open project changes.

import { act, notify } from "./api.js";
import { showAbout } from "./about.js";
import { clearBuildPanel, setUpBuild } from "./build.js";
import { setUpDragging } from "./dnd.js";
import { setUpFiles } from "./files.js";
import { keepTabInWindow } from "./focus_cycle.js";
import { flush, hasUnsaved, leaveBlock, renderInspector, selectBlock } from "./inspector.js";
import { setUpMedia } from "./media.js";
import { showView } from "./views.js";
import { moveBlock, movePage, moveSubsection } from "./moves.js";
import { markOutlineSelection, refreshOutlineBlock, renderOutline, setUpOutline } from "./outline.js";
import { focusCard, markSelection, renderPageView } from "./page_view.js";
import { setUpPicker } from "./picker.js";
import { setUpProjects, showProjects } from "./projects.js";
import { history, redo, undo } from "./history.js";
import { forgetKept, latestKept } from "./edit_session.js";
import { closeProject, contentOnly, findBlock, onChange, openProject, store } from "./store.js";
import { isContainer } from "./components.js";

function renderHistoryButtons() {
  const undoButton = document.getElementById("undo");
  const redoButton = document.getElementById("redo");
  undoButton.disabled = history.done.length === 0;
  redoButton.disabled = history.undone.length === 0;
  undoButton.title = history.done.length ? `Undo ${history.done.at(-1).label} (Ctrl+Z)` : "Nothing to undo";
  redoButton.title = history.undone.length ? `Redo ${history.undone.at(-1).label} (Ctrl+Shift+Z)` : "Nothing to redo";
}

let lastProjectId = null;
let lastPageId = null;
let lastBlockId = null;

function renderSelection() {
  if (store.pageId !== lastPageId) {
    renderOutline();
    renderPageView();
  } else {
    markOutlineSelection(lastBlockId);
    markSelection(lastBlockId);
  }
  renderInspector(true);
}

// Draws what `what` changed; for course changes only the pages and entries concerned.
function render(what, pageIds, changes) {
  const open = Boolean(store.project);
  document.getElementById("start").hidden = open;
  document.getElementById("workspace").hidden = !open;
  document.getElementById("project-name").textContent = open ? store.project.name : "";
  document.title = open ? `${store.project.name} – Lumora Studio` : "Lumora Studio";
  if (what === "history") return renderHistoryButtons();
  if (what === "projects") return;
  if (open && store.project.id !== lastProjectId) {
    clearBuildPanel();
    showView("course");
  }
  if (!open && lastProjectId) act(showProjects)();
  lastProjectId = store.project?.id ?? null;
  if (open) {
    if (what === "select") renderSelection();
    else {
      renderHistoryButtons();
      if (what === "course" && contentOnly(changes) && changes.every((c) => !isContainer(c.before.componentKey) && !isContainer(c.after.componentKey))) {
        for (const c of changes) refreshOutlineBlock(c.id);
      } else {
        renderOutline(what === "course" ? pageIds : undefined);
      }
      renderPageView(what === "course" ? pageIds : undefined);
      renderInspector(what === "project");
    }
  }
  lastPageId = store.pageId;
  lastBlockId = store.blockId;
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
  } else if ((key === "z" || key === "y") && !document.querySelector("dialog[open]")) {
    event.preventDefault();
    const again = key === "y" || event.shiftKey;
    // In a text field the field's own typing is undone first; with none left there, the
    // window's last step (the field's edit is saved first, so it is that step).
    const field = editable(event.target) && "value" in event.target ? event.target : null;
    if (field) {
      const before = field.value;
      document.execCommand(again ? "redo" : "undo");
      if (field.value !== before) return;
    }
    travel(again ? redo : undo)();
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
keepTabInWindow();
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

// After the web content process was lost, the shell loads the page again with this mark.
const kRestartMark = "#web-process-ended";

// Takes the author back to a change that was typed but not saved when the window closed or
// its content process stopped: the block opens and offers it back.
async function offerKeptChanges() {
  const restarted = location.hash === kRestartMark;
  if (restarted) window.history.replaceState(null, "", `${location.pathname}${location.search}`);
  const kept = latestKept();
  if (restarted) {
    notify(`The window stopped unexpectedly and was started again. Everything that was saved is safe.${kept ? " Changes that were not saved yet were kept and are offered back." : ""}`, "warning");
  }
  if (!kept) return;
  try {
    await openProject(kept.projectId);
  } catch {
    forgetKept(kept.blockId);
    return;
  }
  if (!findBlock(kept.blockId)) { forgetKept(kept.blockId); return; }
  if (!restarted) notify("Changes to a block that were not saved when the window last closed were kept and are offered back.", "warning");
  await selectBlock(kept.blockId);
}
// Local storage is opened on first use, which can take a while: not before the page is up.
window.addEventListener("load", () => setTimeout(act(offerKeptChanges), 0), { once: true });
