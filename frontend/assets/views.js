// The workspace's views: the course, the media library, snapshots and files, the build.
// A view that fills itself when shown registers how (`onViewShown`), so this module depends
// on none of them.

import { act } from "./api.js";

const fillers = new Map();
export const onViewShown = (name, fill) => fillers.set(name, fill);

export function showView(name) {
  for (const tab of document.querySelectorAll("[data-view]")) tab.setAttribute("aria-selected", String(tab.dataset.view === name));
  for (const panel of document.querySelectorAll(".view")) panel.hidden = panel.id !== `view-${name}`;
  const fill = fillers.get(name);
  if (fill) act(fill)();
}
