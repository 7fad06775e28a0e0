// The media library: import with progress, thumbnails, folders, stream links, linking to
// the open project, deleting.

import { attempt, invoke, reportError } from "./api.js";
import { button, confirmAction, h } from "./dom.js";
import { changed, state } from "./state.js";
import { uploadFile } from "./upload.js";

let library = [];
let folderFilter = "*";
const thumbnails = new Map(); // media id -> data URL (or null when the file is gone)

async function thumbnail(item) {
  if (!thumbnails.has(item.id)) {
    thumbnails.set(item.id, await invoke("get_media_data_url", { id: item.id }).catch((error) => {
      reportError(`show ${item.filename}`, error);
      return null;
    }));
  }
  return thumbnails.get(item.id);
}

async function refreshProjectMedia() {
  if (!state.project) return;
  state.projectMedia = await invoke("list_project_media", { projectId: state.project.id });
  changed();
}

export async function showMedia() {
  const status = document.getElementById("media-status");
  try {
    library = await invoke("list_media", {});
    await refreshProjectMedia();
  } catch (error) {
    status.textContent = `Could not list the media: ${error}`;
    status.classList.add("error");
    return;
  }
  status.classList.remove("error");
  status.textContent = library.length === 0 ? "The library is empty." : `${library.length} item(s)`;
  renderFolders();
  renderLibrary();
}

function renderFolders() {
  const select = document.getElementById("media-folder-filter");
  const folders = [...new Set(library.map((m) => m.folder).filter((f) => f !== undefined))].sort();
  if (folderFilter !== "*" && folderFilter !== "" && !folders.includes(folderFilter)) folderFilter = "*";
  select.replaceChildren(h("option", { value: "*", selected: folderFilter === "*" }, "All folders"),
    h("option", { value: "", selected: folderFilter === "" }, "Unfiled"),
    folders.map((f) => h("option", { value: f, selected: folderFilter === f }, f)));
}

function renderLibrary() {
  const list = document.getElementById("media-list");
  const linked = new Set(state.projectMedia.map((m) => m.id));
  const shown = library.filter((m) => folderFilter === "*" || (m.folder ?? "") === folderFilter);
  list.replaceChildren(...shown.map((item) => mediaItem(item, linked.has(item.id))));
}

function mediaItem(item, linked) {
  const picture = h("div", { class: "thumb" }, item.kind);
  if (item.kind === "image") {
    thumbnail(item).then((url) => {
      if (url) picture.replaceChildren(h("img", { src: url, alt: item.filename }));
    });
  }
  const folder = h("input", { value: item.folder ?? "", placeholder: "folder", "aria-label": "Folder" });
  const link = h("input", { value: item.externalUrl ?? "", placeholder: "https://… stream link", "aria-label": "Stream link" });
  const text = (input) => (input.value.trim() === "" ? null : input.value.trim());
  const act = (what, command, args) => async () => {
    if ((await attempt(what, () => invoke(command, args()))) !== undefined) await showMedia();
  };
  return h("li", { class: "media", dataset: { id: item.id } }, picture,
    h("div", {},
      h("strong", {}, item.filename), h("small", {}, `${item.mimeType}, ${item.sizeBytes} bytes`),
      linked ? h("small", { class: "ok" }, "in this project") : null,
      h("div", { class: "inline" }, folder,
        button("File", act("file the item", "set_media_folder", () => ({ id: item.id, folder: text(folder) })))),
      h("div", { class: "inline" }, link,
        button("Set link", act("set the stream link", "set_media_external_url", () => ({ id: item.id, url: text(link) })))),
      h("div", { class: "inline" },
        state.project
          ? linked
            ? button("Remove from project", act("remove it from the project", "remove_project_media",
              () => ({ projectId: state.project.id, mediaId: item.id })))
            : button("Add to project", act("add it to the project", "add_project_media",
              () => ({ projectId: state.project.id, mediaId: item.id })), { dataset: { action: "link-media" } })
          : null,
        button("Delete", async () => {
          if (!(await confirmAction(`Delete “${item.filename}” from the library?`))) return;
          thumbnails.delete(item.id);
          await act("delete the item", "delete_media", () => ({ id: item.id }))();
        }, { class: "danger" }))));
}

async function importFiles(files) {
  const progress = document.getElementById("upload-progress");
  const label = document.getElementById("upload-label");
  for (const file of files) {
    progress.hidden = false;
    progress.value = 0;
    label.textContent = `Importing ${file.name}…`;
    const item = await attempt(`import ${file.name}`, () => uploadFile(file, (sent, total) => {
      progress.max = total || 1;
      progress.value = sent;
      label.textContent = `Importing ${file.name}: ${Math.round((100 * sent) / (total || 1))}%`;
    }));
    if (item && state.project) {
      await attempt("add it to the project", () => invoke("add_project_media", { projectId: state.project.id, mediaId: item.id }));
    }
    label.textContent = item ? `Imported ${file.name}.` : "";
  }
  progress.hidden = true;
  await showMedia();
}

export function setUpMedia() {
  const input = document.getElementById("media-file");
  input.addEventListener("change", async () => {
    const files = [...input.files];
    input.value = "";
    await importFiles(files);
  });
  document.getElementById("media-folder-filter").addEventListener("change", (event) => {
    folderFilter = event.target.value;
    renderLibrary();
  });
}
