// The workspace's views: the course, the media library, snapshots and files, the build.

import { act } from "./api.js";
import { showSnapshots } from "./files.js";
import { showMedia } from "./media.js";

export function showView(name) {
  for (const tab of document.querySelectorAll("[data-view]")) tab.setAttribute("aria-selected", String(tab.dataset.view === name));
  for (const panel of document.querySelectorAll(".view")) panel.hidden = panel.id !== `view-${name}`;
  if (name === "media") act(showMedia)();
  if (name === "files") act(showSnapshots)();
}
