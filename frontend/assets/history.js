// Undo and redo. Each step keeps only what it changed: for every record it touched, the
// record before and after (null where there was none). Undo writes the "before" side back
// through the records' own commands, redo the "after" side, so a step costs what it touched,
// not the size of the course. The history is bounded by the memory its records take.

import { applyChanges, changed, loadCourse, onProjectChange, pagesOf, touchProject } from "./store.js";
import { writeChanges } from "./record_writes.js";

// About this many characters of records, over all steps; the oldest steps go first.
const kHistoryBudget = 32 * 1024 * 1024;
// Autosaves of one block this close together are one step of typing.
const kMergeWithin = 4000;

const recordSize = (record) => (record ? JSON.stringify(record).length : 0);
const sizeOf = (changes) => changes.reduce((sum, c) => sum + recordSize(c.before) + recordSize(c.after), 0);

export const history = {
  done: [],
  undone: [],
  size: 0,
  clear() {
    this.done = [];
    this.undone = [];
    this.size = 0;
    changed("history");
  },
  // `merge`: a key for steps that make one for the author (the autosaves of one burst of
  // typing in one block): a step with the same key as the last one, soon after it and with
  // nothing undone between, joins it, keeping each record's first "before".
  record(label, changes, merge = null) {
    if (changes.length === 0) return;
    const last = this.done.at(-1);
    const now = Date.now();
    if (merge && last?.merge === merge && now - last.at < kMergeWithin && this.undone.length === 0) {
      const byId = new Map(last.changes.map((c) => [`${c.kind}:${c.id}`, c]));
      for (const c of changes) {
        const key = `${c.kind}:${c.id}`;
        byId.set(key, { ...c, before: byId.has(key) ? byId.get(key).before : c.before });
      }
      this.size -= last.size;
      last.changes = [...byId.values()];
      last.size = sizeOf(last.changes);
      last.at = now;
      this.size += last.size;
      changed("history");
      return;
    }
    const size = sizeOf(changes);
    this.done.push({ label, changes, size, merge, at: now });
    this.size += size;
    for (const step of this.undone) this.size -= step.size;
    this.undone = [];
    while (this.size > kHistoryBudget && this.done.length > 1) this.size -= this.done.shift().size;
    changed("history");
  },
};

onProjectChange(() => history.clear());

// Changes and undo/redo run one at a time, in the order asked for: each starts from the
// records the one before left, and the history is read when a step runs, not when asked.
let queue = Promise.resolve();
function oneAtATime(work) {
  const run = queue.then(work, work);
  queue = run.catch(() => {});
  return run;
}

// Runs `action`, which calls commands and answers the changes it made (see above), puts
// them into the model and records them as one step. On a failure part of the change may
// have been stored, so the course is read again.
export const change = (label, action, merge = null) => oneAtATime(() => changeNow(label, action, merge));

async function changeNow(label, action, merge) {
  let changes;
  try {
    changes = await action();
  } catch (error) {
    await loadCourse().catch(() => {});
    throw error;
  }
  applyChanges(changes, "after");
  history.record(label, changes, merge);
  touchProject();
  changed("course", pagesOf(changes), changes);
  return changes;
}

async function travel(direction) {
  const from = direction === "undo" ? history.done : history.undone;
  const to = direction === "undo" ? history.undone : history.done;
  const step = from.at(-1);
  if (!step) return null;
  const side = direction === "undo" ? "before" : "after";
  try {
    await writeChanges(step.changes, side, direction);
  } catch (error) {
    await loadCourse().catch(() => {});
    throw error;
  }
  from.pop();
  to.push(step);
  applyChanges(step.changes, side);
  touchProject();
  changed("course", pagesOf(step.changes), step.changes);
  changed("history");
  return step.label;
}

export const undo = () => oneAtATime(() => travel("undo"));
export const redo = () => oneAtATime(() => travel("redo"));
