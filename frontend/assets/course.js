// Loads the open project's course from the back end into the shared state.

import { invoke } from "./api.js";
import { byPosition, changed, state } from "./state.js";

export async function loadPage(pageId) {
  const [subsections, blocks] = await Promise.all([
    invoke("list_subsections", { pageId }),
    invoke("list_blocks", { pageId }),
  ]);
  state.subsections.set(pageId, subsections.sort(byPosition));
  state.blocks.set(pageId, blocks);
}

export async function loadCourse() {
  const projectId = state.project.id;
  state.pages = (await invoke("list_pages", { projectId })).sort(byPosition);
  state.subsections.clear();
  state.blocks.clear();
  await Promise.all(state.pages.map((page) => loadPage(page.id)));
  state.projectMedia = await invoke("list_project_media", { projectId });
  changed();
}

// Every record of the open project, as import_project takes them, and the ids of the
// library items linked to it (which import_project does not read).
export function courseRecords() {
  return {
    project: state.project,
    pages: state.pages,
    subsections: state.pages.flatMap((page) => state.subsections.get(page.id) ?? []),
    blocks: state.pages.flatMap((page) => state.blocks.get(page.id) ?? []),
    mediaIds: state.projectMedia.map((item) => item.id),
  };
}
