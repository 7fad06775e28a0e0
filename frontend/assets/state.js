// What the window shows: the open project and its course tree, the last verification,
// and the listeners that redraw when any of it changes.

export const state = {
  project: null,
  pages: [],
  subsections: new Map(), // page id -> subsections, in position order
  blocks: new Map(), // page id -> the page's flat block list, in position order
  selectedBlockId: null,
  findings: new Map(), // block id -> BlockVerification of the last run
  projectMedia: [],
};

const listeners = new Set();
export const onChange = (listener) => listeners.add(listener);
export const changed = () => listeners.forEach((listener) => listener());

export function findBlock(blockId) {
  for (const list of state.blocks.values()) {
    const found = list.find((block) => block.id === blockId);
    if (found) return found;
  }
  return null;
}

export const byPosition = (a, b) => a.position - b.position;
