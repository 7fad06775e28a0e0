// The start page: the project list and what the program runs on, through real command
// calls. Everything that comes from the back end is put in as text, never as markup.

const invoke = (command, args) => window.__LUMORA__.core.invoke(command, args);

function element(tag, text) {
  const node = document.createElement(tag);
  if (text !== undefined) node.textContent = String(text);
  return node;
}

function showError(statusNode, what, error) {
  statusNode.classList.add("error");
  statusNode.textContent = `Could not ${what}: ${typeof error === "string" ? error : String(error)}`;
}

function formatSeconds(seconds) {
  return new Date(seconds * 1000).toLocaleString();
}

async function showProjects() {
  const status = document.getElementById("projects-status");
  const list = document.getElementById("projects");
  try {
    const projects = await invoke("list_projects", {});
    list.replaceChildren();
    for (const project of projects) {
      const item = element("li", project.name);
      item.append(element("small", `changed ${formatSeconds(project.updatedAt)}`));
      list.append(item);
    }
    status.textContent = projects.length === 0 ? "No projects yet." : `${projects.length} project(s)`;
  } catch (error) {
    showError(status, "list the projects", error);
  }
}

const systemLabels = [
  ["platform", "Platform"], ["os_version", "System"], ["kernel_version", "Kernel"],
  ["cpu_brand", "Processor"], ["cpu_count", "Processors"], ["total_memory_mb", "Memory (MB)"],
  ["app_version", "Lumora Studio"], ["webview_version", "Web view"],
  ["data_dir", "Data folder"], ["output_dir", "Exports folder"],
];

async function showSystem() {
  const status = document.getElementById("system-status");
  const list = document.getElementById("system");
  try {
    const info = await invoke("get_system_info", {});
    list.replaceChildren();
    for (const [key, label] of systemLabels) {
      if (!(key in info)) continue;
      list.append(element("dt", label), element("dd", info[key]));
    }
    status.textContent = "";
  } catch (error) {
    showError(status, "read the system information", error);
  }
}

showProjects();
showSystem();
