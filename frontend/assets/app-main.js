// The authoring window: wires the panels to their modules and redraws on every change.

import { attempt } from "./api.js";
import { buildAndSave, buildH5p, buildScorm } from "./build.js";
import { openArchive, saveArchive, saveTextExport, showSnapshots, writeSnapshot } from "./archive.js";
import { renderBlockEditor } from "./blocks.js";
import { setUpMedia, showMedia } from "./media.js";
import { setUpProjects } from "./projects.js";
import { onChange, state } from "./state.js";
import { showSystem } from "./system.js";
import { renderTree } from "./tree.js";
import { verifyProject } from "./verify.js";

let lastProjectId = null;

function showTab(name) {
  for (const tab of document.querySelectorAll("[data-tab]")) tab.setAttribute("aria-selected", String(tab.dataset.tab === name));
  for (const panel of document.querySelectorAll(".tab-panel")) panel.hidden = panel.id !== `tab-${name}`;
  if (name === "media") showMedia();
  if (name === "files" && state.project) showSnapshots();
}

function render() {
  const workspace = document.getElementById("workspace");
  workspace.hidden = !state.project;
  document.getElementById("project-title").textContent = state.project ? state.project.name : "";
  if (state.project && state.project.id !== lastProjectId) {
    document.getElementById("build-result").replaceChildren();
    document.getElementById("verify-status").textContent = "";
    showTab("course");
  }
  lastProjectId = state.project?.id ?? null;
  renderTree();
  renderBlockEditor();
}

const on = (id, action) => document.getElementById(id).addEventListener("click", () => attempt("finish that", action));

onChange(render);
for (const tab of document.querySelectorAll("[data-tab]")) tab.addEventListener("click", () => showTab(tab.dataset.tab));
on("verify", verifyProject);
on("save-archive", saveArchive);
on("open-archive", openArchive);
on("export-text", () => saveTextExport("text"));
on("export-json", () => saveTextExport("json"));
on("write-snapshot", writeSnapshot);
on("build-h5p", buildH5p);
on("build-scorm", buildScorm);
on("build-save", buildAndSave);
setUpProjects();
setUpMedia();
showSystem();
