// The project list (most recently changed first): create, rename, delete and open.

import { attempt, formatSeconds, invoke, notify, reportError } from "./api.js";
import { loadCourse } from "./course.js";
import { button, confirmAction, h } from "./dom.js";
import { changed, state } from "./state.js";

const status = () => document.getElementById("projects-status");

export async function showProjects() {
  const list = document.getElementById("projects");
  let projects;
  try {
    projects = await invoke("list_projects", {});
  } catch (error) {
    status().classList.add("error");
    status().textContent = `Could not list the projects: ${error}`;
    return;
  }
  status().classList.remove("error");
  status().textContent = projects.length === 0 ? "No projects yet." : `${projects.length} project(s)`;
  list.replaceChildren(...projects.map(projectItem));
}

function projectItem(project) {
  const open = state.project?.id === project.id;
  return h("li", { class: open ? "current" : "", dataset: { projectId: project.id } },
    h("span", { class: "name" }, project.name),
    h("small", {}, `changed ${formatSeconds(project.updatedAt)}`),
    h("span", { class: "actions" },
      button("Open", () => openProject(project.id), { dataset: { action: "open-project" } }),
      button("Rename", () => renameProject(project), { dataset: { action: "rename-project" } }),
      button("Delete", () => deleteProject(project), { dataset: { action: "delete-project" }, class: "danger" })));
}

export async function openProject(projectId) {
  try {
    state.project = await invoke("open_project", { projectId });
    state.selectedBlockId = null;
    state.findings.clear();
    await loadCourse();
  } catch (error) {
    reportError("open the project", error);
  }
  await showProjects();
}

export async function closeProject() {
  state.project = null;
  state.pages = [];
  state.findings.clear();
  changed();
  await showProjects();
}

async function createProject(event) {
  event.preventDefault();
  const input = event.target.elements.name;
  const name = input.value.trim();
  if (name === "") return notify("Give the project a name first.", "error");
  const project = await attempt("create the project", () => invoke("create_project", { name }));
  if (!project) return;
  input.value = "";
  await openProject(project.id);
}

// Prompts inline: the name field takes the item's place until saved or cancelled.
function renameProject(project) {
  const item = document.querySelector(`#projects li[data-project-id="${CSS.escape(project.id)}"]`);
  const form = h("form", { class: "inline", dataset: { action: "rename-form" } },
    h("input", { name: "name", value: project.name, "aria-label": "New name", required: true }),
    h("button", { type: "submit" }, "Save"),
    button("Cancel", showProjects));
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const name = form.elements.name.value.trim();
    if (name === "") return notify("A project needs a name.", "error");
    const saved = await attempt("rename the project", () => invoke("update_project", { project: { ...project, name } }));
    if (saved === undefined) return;
    if (state.project?.id === project.id) {
      state.project = await invoke("open_project", { projectId: project.id });
      changed();
    }
    await showProjects();
  });
  item.replaceChildren(form);
  form.elements.name.focus();
}

async function deleteProject(project) {
  if (!(await confirmAction(`Delete the project “${project.name}” with all its pages and blocks?`))) return;
  const done = await attempt("delete the project", () => invoke("delete_project", { projectId: project.id }));
  if (done === undefined) return;
  if (state.project?.id === project.id) await closeProject();
  else await showProjects();
}

export function setUpProjects() {
  document.getElementById("new-project").addEventListener("submit", createProject);
  showProjects();
}
