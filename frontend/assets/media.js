// The media library: import with progress, thumbnails, folders, stream links, using an item
// in the open project, deleting.

import { act, call } from "./api.js";
import { button, confirmAction, fill, h, uniqueId } from "./dom.js";
import { formatSize, plural } from "./format.js";
import { forgetThumbnail, importFiles, mediaIdOf, pictureFor } from "./picker.js";
import { allBlocks, store } from "./store.js";
import { onViewShown } from "./views.js";

let library = [];
let listed = false;  // whether `library` holds the library as last read
let folderFilter = "*";

export async function showMedia() {
  const status = document.getElementById("media-status");
  try {
    library = await call("list the media", "list_media", {});
    if (store.project) store.projectMedia = await call("read the course's media", "list_project_media", { projectId: store.project.id });
  } catch {
    listed = false;
    status.textContent = "The library could not be listed.";
    return;
  }
  listed = true;
  showCount();
  renderFolders();
  renderLibrary();
}

function showCount() {
  document.getElementById("media-status").textContent = library.length === 0
    ? "The library is empty. Import pictures or videos to use them in your courses." : plural(library.length, "item");
}

const shownInFolder = (item) => folderFilter === "*" || (item.folder ?? "") === folderFilter;

// Imported items join the list without reading and drawing the library again. A new item
// is the newest, listed first; one the library already held (the same content) is drawn
// again in its place, since it may now be used in the project.
async function showImported(items) {
  if (!listed) {
    await showMedia();
    return;
  }
  const list = document.getElementById("media-list");
  const linked = new Set(store.projectMedia.map((m) => m.id));
  const used = usedByBlocks();
  for (const item of items) {
    const at = library.findIndex((m) => m.id === item.id);
    const row = shownInFolder(item) ? mediaItem(item, linked.has(item.id), used.has(item.id)) : null;
    if (at >= 0) {
      library[at] = item;
      const old = list.querySelector(`li.media[data-id="${CSS.escape(item.id)}"]`);
      if (old && row) old.replaceWith(row);
    } else {
      library.unshift(item);
      if (row) list.prepend(row);
    }
  }
  showCount();
}

function renderFolders() {
  const select = document.getElementById("media-folder-filter");
  const folders = [...new Set(library.map((m) => m.folder).filter((f) => f !== undefined && f !== null))].sort();
  if (folderFilter !== "*" && folderFilter !== "" && !folders.includes(folderFilter)) folderFilter = "*";
  fill(select, h("option", { value: "*", selected: folderFilter === "*" }, "All folders"),
    h("option", { value: "", selected: folderFilter === "" }, "Not in a folder"),
    folders.map((f) => h("option", { value: f, selected: folderFilter === f }, f)));
}

function renderLibrary() {
  const list = document.getElementById("media-list");
  const linked = new Set(store.projectMedia.map((m) => m.id));
  const used = usedByBlocks();
  const shown = library.filter(shownInFolder);
  list.replaceChildren(...shown.map((item) => mediaItem(item, linked.has(item.id), used.has(item.id))));
}

// The library items the open course's blocks show (their media:// references).
function usedByBlocks() {
  const used = new Set();
  const walk = (value) => {
    const id = mediaIdOf(value);
    if (id) used.add(id);
    else if (value && typeof value === "object") for (const inner of Object.values(value)) walk(inner);
  };
  for (const block of allBlocks()) walk(block.props);
  return used;
}

// `linked`: the item is part of the open course's media; `used`: one of its blocks shows it.
function mediaItem(item, linked, used) {
  const picture = item.kind === "image" ? pictureFor(item.id, item.filename) : h("span", { class: "video-mark", "aria-hidden": "true" }, "▶");
  const folderId = uniqueId("folder");
  const linkId = uniqueId("link");
  const folder = h("input", { id: folderId, value: item.folder ?? "", placeholder: "No folder" });
  const link = h("input", { id: linkId, value: item.externalUrl ?? "", placeholder: "https://…" });
  const text = (input) => (input.value.trim() === "" ? null : input.value.trim());
  const run = (what, command, args) => act(async () => { await call(what, command, args()); await showMedia(); });
  const onEnter = (action) => (event) => { if (event.key === "Enter") { event.preventDefault(); action(); } };
  const file = run("put the item in the folder", "set_media_folder", () => ({ id: item.id, folder: text(folder) }));
  const setLink = run("set the stream link", "set_media_external_url", () => ({ id: item.id, url: text(link) }));
  folder.addEventListener("keydown", onEnter(file));
  link.addEventListener("keydown", onEnter(setLink));
  return h("li", { class: "media", dataset: { id: item.id } }, h("div", { class: "thumb" }, picture),
    h("div", { class: "media-body" },
      h("strong", {}, item.filename), h("small", {}, `${item.kind === "video" ? "Video" : "Picture"}, ${formatSize(item.sizeBytes)}`),
      used ? h("small", { class: "ok" }, "Shown in this course")
        : linked ? h("small", { class: "ok" }, "Part of this course; no block shows it yet") : null,
      h("div", { class: "inline" }, h("label", { for: folderId }, "Folder"), folder, button("Save folder", file)),
      item.kind === "video" ? h("div", { class: "inline" }, h("label", { for: linkId }, "Stream link"), link, button("Save link", setLink)) : null,
      h("div", { class: "inline" },
        store.project
          ? linked
            ? button("Take out of this course", run("take it out of the course", "remove_project_media",
              () => ({ projectId: store.project.id, mediaId: item.id })))
            : button("Add to this course", run("add it to the course", "add_project_media",
              () => ({ projectId: store.project.id, mediaId: item.id })), { dataset: { action: "link-media" } })
          : null,
        button("Delete", act(async () => {
          if (!(await confirmAction(`Delete “${item.filename}” from the library? Blocks that show it will show nothing.`))) return;
          forgetThumbnail(item.id);
          await call("delete the item", "delete_media", { id: item.id });
          await showMedia();
        }), { class: "danger", "aria-label": `Delete ${item.filename}` }))));
}

export function setUpMedia() {
  onViewShown("media", showMedia);
  const input = document.getElementById("media-file");
  const progress = document.getElementById("upload-progress");
  const label = document.getElementById("upload-label");
  input.addEventListener("change", act(async () => {
    const files = [...input.files];
    input.value = "";
    progress.hidden = false;
    const imported = await importFiles(files, (file, sent, total) => {
      progress.max = total || 1;
      progress.value = sent;
      label.textContent = `Importing ${file.name}: ${Math.round((100 * sent) / (total || 1))}%`;
    }, (file) => { progress.value = 0; label.textContent = `Importing ${file.name}…`; });
    progress.hidden = true;
    label.textContent = imported.length > 0 ? `Imported ${imported.map((i) => i.filename).join(", ")}.` : "";
    await showImported(imported);
  }));
  document.getElementById("media-folder-filter").addEventListener("change", (event) => {
    folderFilter = event.target.value;
    renderLibrary();
  });
}
