// The start screen: the project list, most recently changed first, with create, open,
// rename, delete and open-archive.

import { act, call, notify } from "./api.js";
import { button, confirmAction, h, renameInline } from "./dom.js";
import { formatTime, plural } from "./format.js";
import { isScratchProject } from "./record_writes.js";
import { closeProject, openProject, store } from "./store.js";

export async function showProjects() {
  const list = document.getElementById("projects");
  const status = document.getElementById("projects-status");
  let projects;
  try {
    projects = await call("list the courses", "list_projects", {});
  } catch {
    status.textContent = "The courses could not be listed. Restart the program; if that does not help, check the data folder under About.";
    status.classList.add("error");
    return;
  }
  // A scratch project of an undo interrupted by a crash holds nothing of the author's.
  for (const scratch of projects.filter(isScratchProject)) await call("tidy up", "delete_project", { projectId: scratch.id }).catch(() => {});
  projects = projects.filter((p) => !isScratchProject(p));
  status.classList.remove("error");
  status.textContent = projects.length === 0 ? "No courses yet. Create your first course above." : plural(projects.length, "course");
  list.replaceChildren(...projects.map(projectItem));
}

function projectItem(project) {
  const name = h("button", { type: "button", class: "project-name", dataset: { action: "open-project" },
    onclick: act(() => openProject(project.id)) }, project.name);
  return h("li", { class: "project", dataset: { projectId: project.id } },
    h("div", {}, name, h("small", {}, `Changed ${formatTime(project.updatedAt)}`)),
    h("span", { class: "actions" },
      button("Open", act(() => openProject(project.id)), { "aria-label": `Open ${project.name}`, dataset: { action: "open" } }),
      button("Rename", () => renameInline(name, project.name, "Course name", act(async (text) => {
        await call("rename the course", "update_project", { project: { ...project, name: text } });
        await showProjects();
        return true;
      })), { "aria-label": `Rename ${project.name}`, dataset: { action: "rename-project" } }),
      button("Delete", act(async () => {
        if (!(await confirmAction(`Delete the course “${project.name}” with all its pages and blocks? This cannot be undone.`))) return;
        await call("delete the course", "delete_project", { projectId: project.id });
        if (store.project?.id === project.id) closeProject();
        notify(`Deleted “${project.name}”.`);
        await showProjects();
      }), { class: "danger", "aria-label": `Delete ${project.name}`, dataset: { action: "delete-project" } })));
}

export function setUpProjects() {
  const form = document.getElementById("new-project");
  form.addEventListener("submit", act(async (event) => {
    event.preventDefault();
    const input = form.elements.name;
    const name = input.value.trim();
    if (name === "") { notify("Type a name for the new course first.", "error"); input.focus(); return; }
    const project = await call("create the course", "create_project", { name });
    input.value = "";
    await openProject(project.id);
    // A new course has no pages: its first step is naming one.
    document.getElementById("new-page-title")?.focus();
  }));
  // At start the focus is where the author begins: the new course's name.
  showProjects().then(() => { if (document.activeElement === document.body) document.getElementById("new-project-name")?.focus(); });
}
