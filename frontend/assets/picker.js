// Pictures in fields: a reference is the text "media://<id>"; the picker shows the library's
// pictures with thumbnails, imports new ones, and links the chosen one to the open project.

import { act, call, invoke, notify } from "./api.js";
import { button, h } from "./dom.js";
import { plural } from "./format.js";
import { store } from "./store.js";
import { uploadFile } from "./upload.js";

export const mediaIdOf = (value) => (typeof value === "string" && value.startsWith("media://") ? value.slice(8) : null);

const thumbnails = new Map(); // media id -> promise of a data URL, or of null when unreadable

export function thumbnailUrl(id) {
  if (!thumbnails.has(id)) {
    thumbnails.set(id, invoke("get_media_data_url", { id }).catch(() => null));
  }
  return thumbnails.get(id);
}

export const forgetThumbnail = (id) => thumbnails.delete(id);

// An <img> that fills in once the data URL is read; a note in words when it cannot be.
export function pictureFor(id, alt) {
  const holder = h("span", { class: "picture" }, h("span", { class: "hint" }, "Loading picture…"));
  thumbnailUrl(id).then((url) => {
    holder.replaceChildren(url ? h("img", { src: url, alt }) : h("span", { class: "hint error" }, "This picture is missing from the library."));
  });
  return holder;
}

// Imports `files` one after the other, reporting each; answers the stored items.
export async function importFiles(files, onProgress = () => {}, onStart = () => {}) {
  const imported = [];
  const failed = [];
  for (const file of files) {
    onStart(file);
    try {
      const item = await uploadFile(file, (sent, total) => onProgress(file, sent, total));
      imported.push(item);
      if (store.project) await call(`add ${file.name} to the course`, "add_project_media", { projectId: store.project.id, mediaId: item.id });
    } catch (error) {
      failed.push(file.name);
      notify(`Could not import ${file.name}: ${error?.message ?? error}`, "error");
    }
  }
  if (imported.length > 0) notify(`Imported ${plural(imported.length, "file")}: ${imported.map((i) => i.filename).join(", ")}.`);
  if (store.project) store.projectMedia = await call("read the course's media", "list_project_media", { projectId: store.project.id });
  return imported;
}

let resolveChoice = null;

async function fillPicker() {
  const grid = document.getElementById("picker-grid");
  const status = document.getElementById("picker-status");
  const library = (await call("list the pictures", "list_media", {})).filter((m) => m.kind === "image");
  status.textContent = library.length === 0 ? "The library has no pictures yet. Import one." : plural(library.length, "picture");
  grid.replaceChildren(...library.map((item) => h("li", {},
    button([pictureFor(item.id, ""), h("span", { class: "name" }, item.filename)], () => finish(item),
      { class: "pick", dataset: { mediaId: item.id }, "aria-label": `Use ${item.filename}` }))));
}

function finish(item) {
  const dialog = document.getElementById("picker");
  const resolve = resolveChoice;
  resolveChoice = null;
  dialog.close();
  resolve?.(item);
}

// Opens the picker; answers the chosen library item (linked to the project) or null.
export function choosePicture() {
  const dialog = document.getElementById("picker");
  return new Promise((resolve) => {
    resolveChoice = async (item) => {
      if (item && store.project && !store.projectMedia.some((m) => m.id === item.id)) {
        await call("add the picture to the course", "add_project_media", { projectId: store.project.id, mediaId: item.id }).catch(() => {});
        store.projectMedia = await call("read the course's media", "list_project_media", { projectId: store.project.id }).catch(() => store.projectMedia);
      }
      resolve(item);
    };
    dialog.returnValue = "";
    dialog.showModal();
    act(fillPicker)();
  });
}

export function setUpPicker() {
  const dialog = document.getElementById("picker");
  dialog.addEventListener("close", () => { if (resolveChoice) { const r = resolveChoice; resolveChoice = null; r(null); } });
  const input = document.getElementById("picker-file");
  input.addEventListener("change", act(async () => {
    const files = [...input.files];
    input.value = "";
    const status = document.getElementById("picker-status");
    const imported = await importFiles(files, (file, sent, total) => {
      status.textContent = `Importing ${file.name}: ${Math.round((100 * sent) / (total || 1))}%`;
    });
    await fillPicker();
    if (imported.length === 1 && imported[0].kind === "image") finish(imported[0]);
  }));
}
