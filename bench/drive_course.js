// Drives one stored course through the authoring window for window_course_bench, with real
// pointer and keyboard input on visible controls only: the course is opened from the start
// screen, then a card is clicked until its form shows, a character is typed until it is
// autosaved, a card is dragged above the one before it and the move undone with the Undo
// button, a few times over; last, twelve characters are typed one autosave after the other.
// Times are taken in the page with performance.now() and reported as one JSON line.
//
// "rss:<label>" lines ask the bench to read the web process's resident size at that moment;
// the page waits a little after each so the reading sees it at rest.
//
// Set by the bench before this script runs:
//   window.__lumoraBenchCourse = { firstPageCards, repeats, keystrokes }
(async function () {
  if (window.__lumoraDriven) return;
  window.__lumoraDriven = true;
  const { post, faults, $, $$, sleep, frames, input, pointAt, click, type, key } = window.__lumoraDrive;  // tests/shell/drive_prelude.js
  const course = window.__lumoraBenchCourse;
  const report = { openMs: 0, clickMs: [], autosaveMs: [], dragMs: [], undoMs: [], timerWorstLateMs: 0, timerWorstByStep: {}, errors: [], faults };

  const until = async (what, probe, seconds = 600) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(20)) {
      const value = probe();
      if (value) return value;
    }
    throw new Error(`timed out waiting for ${what}; save state: ${$("[data-save-state]")?.textContent}`);
  };

  // The cards of the page view, in order; a dragged card's ghost is hidden from assistive
  // technology and is not one of them.
  const cards = () => $$(".card[data-block-id]").filter((c) => !c.closest("[aria-hidden=true]"));
  const cardIds = () => cards().map((c) => c.dataset.blockId);

  // The save state as words, whatever the exact text: every element that shows it is
  // watched, and each change is logged with its time. A change and the next one in the same
  // task are seen in one batch: both then get the batch's time.
  const saveLog = [];
  const stateOf = (text) => (/not saved|could not|error|fail/i.test(text) ? "failed"
    : /saving/i.test(text) ? "saving" : /saved/i.test(text) ? "saved" : "other");
  const note = (state, at) => { if (saveLog.at(-1)?.state !== state) saveLog.push({ state, at }); };
  new MutationObserver((records) => {
    const at = performance.now();
    for (const record of records) {
      const node = record.target.nodeType === Node.ELEMENT_NODE ? record.target : record.target.parentElement;
      if (!node?.closest("[data-save-state]")) continue;
      note(stateOf(record.type === "characterData" ? record.target.data : [...record.addedNodes].map((n) => n.textContent).join("")), at);
    }
    const shown = $("[data-save-state]");
    if (shown) note(stateOf(shown.textContent), at);
  }).observe(document.body, { childList: true, characterData: true, subtree: true });

  // The time `ready()` first holds: checked after every change of the page, so the moment is
  // not rounded to a polling interval, and every 50 ms for what no mutation shows (a value).
  const whenReady = (what, ready, seconds = 900) => new Promise((resolve, reject) => {
    const check = () => {
      try {
        if (ready()) finish(null, performance.now());
      } catch (error) {
        finish(error);
      }
    };
    const observer = new MutationObserver(check);
    const poll = setInterval(check, 50);
    const limit = setTimeout(() => finish(new Error(`timed out waiting for ${what}; faults: ${faults.join(" | ")}`)), seconds * 1000);
    function finish(error, at) {
      observer.disconnect();
      clearInterval(poll);
      clearTimeout(limit);
      if (error) reject(error); else resolve(at);
    }
    observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
    check();
  });

  let released = null;  // when a pointer button last went up
  window.addEventListener("pointerup", () => { released = performance.now(); }, true);

  // Plays `actions` and times from the button's release until `ready()` holds and two frames
  // have been drawn after that: the change is painted and the page is free to draw again.
  const timed = async (what, actions, ready) => {
    released = null;
    const done = whenReady(what, () => released !== null && ready());
    await input(actions);
    await done;
    await frames();
    return performance.now() - released;
  };

  // A point `dy` pixels below the top of `node`: a card's head, not the blocks it holds.
  // With `scroll`, the node is brought into view first.
  const pointInto = async (node, dy, what, scroll = true) => {
    if (scroll) await pointAt(node, what);
    const box = node.getBoundingClientRect();
    const point = { x: box.left + Math.min(box.width / 2, 40), y: box.top + Math.min(dy, box.height / 2) };
    const hit = document.elementFromPoint(point.x, point.y);
    if (point.y < 0 || point.y > innerHeight || !hit || !node.contains(hit)) throw new Error(`the top of ${what} cannot be reached`);
    return point;
  };

  // Between steps: whatever the last one left running ends before the next starts.
  const settle = async () => { await frames(); await sleep(500); };

  // The form's first text field, where the author types.
  const textField = () => {
    const form = $("#inspector .block-form");
    return form?.querySelector("textarea") ?? form?.querySelector("input:not([type]), input[type=text]") ?? null;
  };
  const formShows = (text) => {
    const form = $("#inspector .block-form");
    return Boolean(form) && [...form.querySelectorAll("input, textarea")].some((control) => control.value.includes(text));
  };

  // Resolves once the save state, after entry `from` of the log, has shown saving and then
  // saved; answers the time between the two.
  const autosaveAfter = async (from) => {
    const entries = await until("the autosave", () => {
      const later = saveLog.slice(from);
      if (later.some((e) => e.state === "failed")) throw new Error(`the autosave failed: ${$("[data-save-state]")?.textContent}`);
      const saving = later.findIndex((e) => e.state === "saving");
      const saved = saving < 0 ? -1 : later.findIndex((e, i) => i > saving && e.state === "saved");
      return saved < 0 ? null : [later[saving], later[saved]];
    }, 900);
    return entries[1].at - entries[0].at;
  };

  // One character typed at the end of the form's text field, until it is autosaved.
  const typeAndSave = async () => {
    const field = textField();
    if (!field) throw new Error("the form has no text field");
    if (document.activeElement !== field) {
      await click(field, "the form's text field");
      await key("ctrl+End");
    }
    const from = saveLog.length;
    await type("x");
    return autosaveAfter(from);
  };

  // The block's longest text: the form shows it in one of its fields.
  const longestText = (value) => {
    if (typeof value === "string") return value;
    const texts = Object.values(value && typeof value === "object" ? value : {}).map(longestText);
    return texts.reduce((a, b) => (b.length > a.length ? b : a), "");
  };

  // The 20 ms timer: how much later than due each tick came, at worst, and in which step.
  let timer = null;
  let step = "";
  const begin = (name) => { step = name; post(`· ${name}`); };
  const startTimer = () => {
    let last = performance.now();
    timer = setInterval(() => {
      const now = performance.now();
      const late = now - last - 20;
      report.timerWorstLateMs = Math.max(report.timerWorstLateMs, late);
      report.timerWorstByStep[step] = Math.max(report.timerWorstByStep[step] ?? 0, late);
      last = now;
    }, 20);
  };

  try {
    await until("the project list", () => $("#projects [data-project-id]"), 120);
    const entry = $("#projects [data-project-id]");
    const open = await pointAt(entry.querySelector("[data-action=open]") ?? entry.querySelector("button"), "the course's Open button");
    report.openMs = await timed("the first page's cards", [{ type: "click", ...open }], () => cards().length >= course.firstPageCards);
    await frames();
    await sleep(1500);

    // What each card of the first page holds, read before anything is timed.
    const invoke = (command, args) => window.__LUMORA__.core.invoke(command, args);
    const projectId = (await invoke("list_projects", {}))[0].id;
    const firstPage = (await invoke("list_pages", { projectId })).sort((a, b) => a.position - b.position)[0];
    const texts = new Map((await invoke("list_blocks", { pageId: firstPage.id })).map((b) =>
      [b.id, longestText(typeof b.props === "string" ? JSON.parse(b.props) : b.props).slice(0, 40)]));

    startTimer();
    const [firstId, secondId] = cardIds();
    for (let run = 0; run < course.repeats; ++run) {
      // Two cards in turn, so each click selects another block.
      begin("click to form");
      const card = cards()[run % 2 === 0 ? 2 : 5];
      const text = texts.get(card.dataset.blockId);
      const at = await pointInto(card, 10, "a card");
      report.clickMs.push(await timed("the card's form", [{ type: "click", ...at }], () => formShows(text)));
      await settle();

      begin("autosave");
      report.autosaveMs.push(await typeAndSave());
      await settle();

      begin("drag");
      const [first, second] = cards();
      const to = await pointInto(first, 4, "the first card");
      const from = await pointInto(second, 10, "the second card", false);
      report.dragMs.push(await timed("the moved card", [{ type: "drag", ...from, toX: to.x, toY: to.y }], () => {
        const ids = cardIds();
        return ids[0] === secondId && ids[1] === firstId;
      }));
      await settle();

      begin("undo");
      const undo = await pointAt($("#undo"), "the Undo button");
      report.undoMs.push(await timed("the undone move", [{ type: "click", ...undo }], () => {
        const ids = cardIds();
        return ids[0] === firstId && ids[1] === secondId;
      }));
      await settle();
    }

    begin("keystrokes");
    // Twelve autosaved keystrokes, between two readings of the web process's memory.
    if (!textField() || document.activeElement !== textField()) {
      await click(textField(), "the form's text field");
      await key("ctrl+End");
    }
    await sleep(1000);
    post("rss:before");
    await sleep(500);
    for (let i = 0; i < course.keystrokes; ++i) await typeAndSave();
    await sleep(1000);
    post("rss:after");
    await sleep(500);
    clearInterval(timer);
    report.errors = $$(".message.error").map((m) => m.textContent);
    post(report);
  } catch (error) {
    clearInterval(timer);
    post({ driverFailed: String(error?.stack ?? error), report });
  }
  await window.__LUMORA__.core.invoke("plugin:window|close", {}).catch(() => {});
})();
