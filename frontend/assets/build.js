// Builds through the compilation service: an H5P package or a SCORM archive written to the
// exports folder, or a package handed back to be saved where the author chooses.

import { attempt, invoke, notify } from "./api.js";
import { courseRecords } from "./course.js";
import { button, h } from "./dom.js";
import { state } from "./state.js";

// Shows a running clock beside an indeterminate progress bar while `work` runs.
async function withProgress(label, work) {
  const progress = document.getElementById("build-progress");
  const status = document.getElementById("build-status");
  const started = Date.now();
  const tick = () => { status.textContent = `${label}… ${Math.floor((Date.now() - started) / 1000)} s`; };
  tick();
  progress.hidden = false;
  const timer = setInterval(tick, 1000);
  for (const b of document.querySelectorAll("#tab-build button")) b.disabled = true;
  try {
    return await work();
  } finally {
    clearInterval(timer);
    progress.hidden = true;
    status.textContent = "";
    for (const b of document.querySelectorAll("#tab-build button")) b.disabled = false;
  }
}

// Only files saved where the author chose can be shown in the file manager: the back end
// reveals just the files this session saved, and a package built into the exports folder
// is not one of them.
function showResult(path, { revealable }) {
  const result = [h("p", {}, "Written to ", h("code", { id: "build-output" }, path))];
  if (revealable) {
    result.push(button("Show in folder", () => attempt("show the file", () => invoke("reveal_in_folder", { path })),
      { dataset: { action: "reveal" } }));
  } else {
    result.push(h("p", { class: "hint" },
      "The package is in the exports folder. Use \u201cBuild and save as\u2026\u201d to save a copy you can show in the file manager."));
  }
  document.getElementById("build-result").replaceChildren(...result);
}

export async function buildH5p() {
  const output = await withProgress("Building the H5P package",
    () => attempt("build the H5P package", () => invoke("compile_project", { projectId: state.project.id })));
  if (output) showResult(output.outputPath, { revealable: false });
}

function scormOptions() {
  const form = document.getElementById("scorm-options").elements;
  const mastery = form.masteryScore.value.trim();
  const score = mastery === "" ? null : Number(mastery);
  if (score !== null && !(Number.isInteger(score) && score >= 0 && score <= 100)) {
    notify("The mastery score is a whole number from 0 to 100, or empty.", "error");
    return null;
  }
  return { version: form.version.value, masteryScore: score, commitOnComplete: form.commitOnComplete.checked };
}

export async function buildScorm() {
  const options = scormOptions();
  if (!options) return;
  const output = await withProgress("Building the SCORM archive",
    () => attempt("build the SCORM archive", () => invoke("export_scorm", { req: { projectId: state.project.id, ...options } })));
  if (output) showResult(output.outputPath, { revealable: false });
}

// The package is built from the course as the window holds it and saved where the author chooses.
export async function buildAndSave() {
  const options = scormOptions();
  if (!options) return;
  const format = document.getElementById("package-format").value;
  const { project, pages, subsections, blocks } = courseRecords();
  const payload = {
    format, version: format === "scorm" ? options.version : null,
    mastery_score: format === "scorm" ? options.masteryScore : null,
    commit_on_complete: format === "scorm" ? options.commitOnComplete : null,
    project, pages, subsections, blocks,
  };
  const bytes = await withProgress("Building the package",
    () => attempt("build the package", () => invoke("compile_payload", { payload })));
  if (!bytes) return;
  const name = `${project.name.replace(/[^\p{L}\p{N}]+/gu, "-") || "course"}.${format === "scorm" ? "zip" : "h5p"}`;
  const path = await attempt("save the package",
    () => invoke("save_export", { bytes: Array.from(new Uint8Array(bytes)), suggestedName: name }));
  if (path) showResult(path, { revealable: true });
}
