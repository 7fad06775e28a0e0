// Verification and builds. A build first verifies the course; with problems found it lists
// them and asks whether to build anyway. The panel shows only the current attempt.

import { act, call, errorText, Failure, plainError } from "./api.js";
import { componentName } from "./components.js";
import { button, h } from "./dom.js";
import { plural } from "./format.js";
import { flush, selectBlock } from "./inspector.js";
import { findingsOf, incompleteParts } from "./plain_findings.js";
import { changed, courseRecords, findBlock, store } from "./store.js";
import { summaryOf } from "./preview.js";
import { showView } from "./views.js";

const blockName = (componentKey, blockId) => {
  const block = findBlock(blockId);
  return `${componentName(componentKey)} “${block ? summaryOf(block) : "?"}”`;
};

const goButton = (componentKey, blockId, onGo, path = null) =>
  button(blockName(componentKey, blockId), () => onGo(blockId, path), { class: "link", dataset: { goBlock: blockId } });

// The problems of the failing blocks, each a link to its block and field.
function findingsList(failing, onGo) {
  return h("ul", { class: "finding-links" }, failing.flatMap((result) =>
    findingsOf(result.componentKey, result).map((f) => h("li", {}, goButton(result.componentKey, result.blockId, onGo, f.path),
      ` — ${f.where ? `${f.where}: ` : ""}${f.text}`))));
}

// The blocks that leave empty what a learner needs: a note, building stays allowed.
function incompleteList(blocks, onGo) {
  return h("ul", { class: "finding-links incomplete" }, blocks.map(({ block, parts }) =>
    h("li", {}, goButton(block.componentKey, block.id, onGo), ` — ${parts.join(" ")}`)));
}

export async function verify() {
  await flush();
  const results = await call("check the course", "verify_project", { projectId: store.project.id });
  store.findings = new Map(results.map((r) => [r.blockId, r]));
  const failing = results.filter((r) => !r.overallPassed);
  const incomplete = results.map((r) => findBlock(r.blockId)).filter(Boolean)
    .map((block) => ({ block, parts: incompleteParts(block) })).filter(({ parts }) => parts.length > 0);
  const status = document.getElementById("verify-status");
  status.textContent = (results.length === 0 ? "The course has no blocks to check."
    : failing.length === 0 ? `Checked ${plural(results.length, "block")}: no problems found.`
      : `${plural(failing.length, "block")} of ${results.length} ${failing.length === 1 ? "needs" : "need"} attention.`)
    + (incomplete.length > 0 ? ` ${plural(incomplete.length, "block")} ${incomplete.length === 1 ? "is" : "are"} not filled in yet.` : "");
  status.classList.toggle("error", failing.length > 0);
  const go = (id, path) => act(goToBlock)(id, path);
  document.getElementById("verify-list").replaceChildren(
    failing.length > 0 ? h("section", { "aria-label": "Problems found" }, h("h3", {}, "Problems found"), findingsList(failing, go)) : "",
    incomplete.length > 0 ? h("section", { "aria-label": "Not filled in yet" }, h("h3", {}, "Not filled in yet"),
      h("p", { class: "hint" }, "These blocks pass the check, but learners would find parts of them empty. You can still build."),
      incompleteList(incomplete, go)) : "");
  changed("findings");
  return failing;
}

// Shows the block in the inspector with the field of the finding focused.
async function goToBlock(blockId, path) {
  await selectBlock(blockId);
  showView("course");
  const key = path === null ? null : path === "props" ? "props" : path.split("/")[1];
  const inspector = document.getElementById("inspector");
  let control = key ? inspector.querySelector(`.content-fields [data-key="${CSS.escape(key)}"]`) : null;
  if (!control) {
    inspector.querySelector("details.advanced").open = true;
    control = inspector.querySelector(key ? "[data-raw=props]" : "[data-setting=xapiOverride]");
  }
  control?.focus();
}

// Answers true when the author chose to build although problems were found.
function askBuildAnyway(failing) {
  const dialog = document.getElementById("findings-dialog");
  dialog.querySelector(".summary").textContent = `${plural(failing.length, "block")} of the course ${failing.length === 1 ? "has" : "have"} problems. The package may not work as expected for learners.`;
  dialog.querySelector(".list").replaceChildren(findingsList(failing, (id, path) => { dialog.close("no"); act(goToBlock)(id, path); }));
  dialog.returnValue = "";
  return new Promise((resolve) => {
    dialog.addEventListener("close", () => resolve(dialog.returnValue === "yes"), { once: true });
    dialog.showModal();
    dialog.querySelector("[value=no]").focus();
  });
}

function setBusy(busy) {
  for (const b of document.querySelectorAll("#view-build button")) b.disabled = busy;
}

function showOutcome(...nodes) {
  document.getElementById("build-result").replaceChildren(...nodes);
}

// Only files saved where the author chose can be shown in the file manager: the back end
// reveals just the files this session saved, not packages in the exports folder. For those
// the way there is a copy saved where the author chooses, which can then be shown.
function showWritten(path, revealable, kind) {
  const saveCopy = () => {
    document.getElementById("package-format").value = kind;
    return build("save");
  };
  showOutcome(h("p", { class: "ok", role: "status" }, "✓ The package is ready: ", h("code", { id: "build-output" }, path)),
    revealable
      ? button("Show in folder", act(() => call("show the file", "reveal_in_folder", { path })), { dataset: { action: "reveal" } })
      : h("p", { class: "inline" }, h("span", { class: "hint" }, "It is in the exports folder."),
        button("Save a copy where you choose…", act(saveCopy), { dataset: { action: "save-copy" } })));
}

async function withProgress(label, work) {
  const progress = document.getElementById("build-progress");
  const status = document.getElementById("build-status");
  const started = Date.now();
  const tick = () => { status.textContent = `${label}… ${Math.floor((Date.now() - started) / 1000)} s`; };
  tick();
  progress.hidden = false;
  const timer = setInterval(tick, 1000);
  try {
    return await work();
  } finally {
    clearInterval(timer);
    progress.hidden = true;
    status.textContent = "";
  }
}

function scormOptions() {
  const form = document.getElementById("scorm-options").elements;
  const mastery = form.masteryScore.value.trim();
  const score = mastery === "" ? null : Number(mastery);
  if (score !== null && !(Number.isInteger(score) && score >= 0 && score <= 100)) {
    showOutcome(h("p", { class: "error", role: "alert" }, "The pass mark is a whole number from 0 to 100, or empty for none. Correct it and build again."));
    form.masteryScore.focus();
    return null;
  }
  return { version: form.version.value, masteryScore: score, commitOnComplete: form.commitOnComplete.checked };
}

const kQuiet = { quiet: true };

const kBuilds = {
  h5p: { label: "Building the H5P package",
    run: () => call("build the H5P package", "compile_project", { projectId: store.project.id }, kQuiet).then((o) => [o.outputPath, false]) },
  scorm: { label: "Building the SCORM archive",
    run: (options) => call("build the SCORM archive", "export_scorm", { req: { projectId: store.project.id, ...options } }, kQuiet).then((o) => [o.outputPath, false]) },
  save: { label: "Building the package",
    run: async (options) => {
      const format = document.getElementById("package-format").value;
      const { project, pages, subsections, blocks } = courseRecords();
      const payload = {
        format, version: format === "scorm" ? options.version : null,
        mastery_score: format === "scorm" ? options.masteryScore : null,
        commit_on_complete: format === "scorm" ? options.commitOnComplete : null,
        project, pages, subsections, blocks,
      };
      const bytes = await call("build the package", "compile_payload", { payload }, kQuiet);
      const name = `${project.name.replace(/[^\p{L}\p{N}]+/gu, "-") || "course"}.${format === "scorm" ? "zip" : "h5p"}`;
      const path = await call("save the package", "save_export", { bytes: Array.from(new Uint8Array(bytes)), suggestedName: name }, kQuiet);
      return path ? [path, true] : null;
    } },
};

async function build(kind) {
  const options = scormOptions();
  if (!options) return;
  showOutcome();
  setBusy(true);
  try {
    const status = document.getElementById("build-status");
    status.textContent = "Checking the course…";
    const failing = await verify();
    status.textContent = "";
    if (failing.length > 0 && !(await askBuildAnyway(failing))) {
      showOutcome(h("p", { role: "status" }, "The build was not started. Fix the problems listed under the course's blocks, then build again."));
      return;
    }
    const written = await withProgress(kBuilds[kind].label, () => kBuilds[kind].run(options));
    if (written) showWritten(...written, kind);
    else showOutcome(h("p", { role: "status" }, "Saving the package was cancelled."));
  } catch (error) {
    const text = error instanceof Failure ? error.message : errorText(error);
    showOutcome(h("p", { class: "error", role: "alert" }, `The build failed: ${plainError(text)}`),
      button("Try again", act(() => build(kind)), { dataset: { action: "retry-build" } }));
  } finally {
    setBusy(false);
  }
}

export function setUpBuild() {
  document.getElementById("verify").addEventListener("click", act(verify));
  document.getElementById("build-h5p").addEventListener("click", act(() => build("h5p")));
  document.getElementById("build-scorm").addEventListener("click", act(() => build("scorm")));
  document.getElementById("build-save").addEventListener("click", act(() => build("save")));
}

export const clearBuildPanel = () => {
  showOutcome();
  document.getElementById("verify-status").textContent = "";
  document.getElementById("verify-list").replaceChildren();
};
