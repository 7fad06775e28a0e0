// What the driving scripts share: the channel back to lumora-frontend-probe, the page's own
// script faults (so a failing step says why), real pointer and keyboard input through the
// probe, small DOM helpers and the author's common steps (a new course, a block added from
// the palette, a field filled in). Runs before the driving script, once per page.
(function () {
  if (window.__lumoraDrive) return;
  const faults = [];
  window.addEventListener("error", (e) => faults.push(`${e.message} at ${e.filename}:${e.lineno}`));
  window.addEventListener("unhandledrejection", (e) => faults.push(String(e.reason)));
  const post = (value) => window.webkit.messageHandlers.lumoraProbe.postMessage(typeof value === "string" ? value : JSON.stringify(value));
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const waiting = new Map();
  let sequence = 0;
  // Plays input actions (see probe_input.h) as real X events; resolves once they are done.
  const input = (actions) => new Promise((resolve, reject) => {
    const id = String(++sequence);
    waiting.set(id, (error) => (error ? reject(new Error(error)) : resolve()));
    post(`do:${id}:${JSON.stringify(actions)}`);
  });
  const describe = (node) => (node ? `${node.tagName.toLowerCase()}${node.id ? `#${node.id}` : ""} “${(node.textContent || node.getAttribute("aria-label") || "").trim().slice(0, 40)}”` : "nothing");
  // The middle of `node` once scrolled into view; fails when the author could not reach it
  // there (hidden, outside the window, or covered by something else).
  const pointAt = async (node, what = describe(node)) => {
    if (!node) throw new Error(`no ${what} to point at`);
    node.scrollIntoView({ block: "nearest", inline: "nearest" });
    // Scrolling may be animated: wait until the node stays put.
    let box = node.getBoundingClientRect();
    for (let i = 0; i < 60; ++i) {
      await frames();
      const now = node.getBoundingClientRect();
      if (now.top === box.top && now.left === box.left) break;
      box = now;
    }
    const x = box.left + Math.min(box.width / 2, 40);
    const y = box.top + box.height / 2;
    if (box.width === 0 || box.height === 0) throw new Error(`${what} is not shown`);
    if (x < 0 || y < 0 || x > innerWidth || y > innerHeight) throw new Error(`${what} is outside the window (${Math.round(x)}, ${Math.round(y)})`);
    const hit = document.elementFromPoint(x, y);
    if (!hit || !(node === hit || node.contains(hit) || (hit.control ?? null) === node)) throw new Error(`${what} is covered by ${describe(hit)}`);
    return { x, y };
  };
  const messages = () => [...document.querySelectorAll(".message")].map((m) => m.textContent.replace(/ Dismiss$/, ""));
  // Polls until `probe` answers something truthy; generous, for a loaded machine.
  const until = async (what, probe, seconds = 30) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(40)) {
      const value = probe();
      if (value) return value;
    }
    throw new Error(`timed out waiting for ${what}; messages: ${messages().join(" | ")}; faults: ${faults.join(" | ")}`);
  };
  const $ = (selector) => document.querySelector(selector);
  const $$ = (selector) => [...document.querySelectorAll(selector)];
  const key = (keys) => input([{ type: "key", keys }]);
  const type = (text) => input([{ type: "text", text }]);
  // The web view may still be handling the events when the probe answers: a frame more.
  const click = async (node, what) => {
    post(`· click ${what ?? describe(node)}`);
    await input([{ type: "click", ...(await pointAt(node, what)) }]);
    await frames();
  };

  // The author's common steps.
  const cards = () => $$("#page-view .area > .cards > .card");
  const saved = () => until("the saved edits", () => !["Editing…", "Saving…"].includes($("[data-save-state]").textContent));
  // The control of the n-th label in `root` whose text starts with `text`.
  const field = (text, root = $("#inspector"), n = 0) => {
    const label = [...root.querySelectorAll("label")].filter((l) => l.textContent.startsWith(text))[n];
    if (!label) throw new Error(`no field “${text}” in ${root.id || root.className}`);
    return label.htmlFor ? document.getElementById(label.htmlFor) : label.querySelector("input, select, textarea");
  };
  // The web view may still be taking the keys when the probe answers: wait for all of them.
  const typed = (control, text) => until(`“${text}” typed`, () => control.value.endsWith(text), 10);
  const fillIn = async (control, text) => {
    await click(control);
    await key("ctrl+a");
    await type(text);
    await typed(control, text);
  };
  // A block from the page's palette, once the last edit is saved (the previews grow with
  // it, and the buttons move).
  const addBlock = async (component) => {
    await saved();
    const count = cards().length;
    await click($("#page-view .area [data-action=add-block]"));
    await click(await until("the palette", () => $(`#page-view .palette:not([hidden]) [data-component="${component}"]`)));
    await until(`the ${component} block`, () => cards().length === count + 1 && $("#inspector .content-fields"));
  };
  // A course named on the start screen, opened, with its first page, all with the keyboard.
  const createCourse = async (name, pageTitle) => {
    await click($("#new-project-name"));
    await type(name);
    await key("Return");
    await until("the open course", () => !$("#workspace").hidden);
    await click($("#new-page-title"));
    await type(pageTitle);
    await key("Return");
    await until("the page", () => $$(".outline-page").length === 1);
  };

  window.__lumoraDrive = {
    post, faults, sleep, frames, input, pointAt, until, messages, $, $$, key, type, click,
    cards, saved, field, typed, fillIn, addBlock, createCourse,
    acted: (id, error) => { const done = waiting.get(id); waiting.delete(id); done?.(error); },
    // Both ends must be in view together; the target is brought into view first.
    drag: async (from, to, where = "middle") => {
      await pointAt(to);
      const start = await pointAt(from);
      const box = to.getBoundingClientRect();
      const toY = where === "top" ? box.top + 4 : where === "bottom" ? box.bottom - 4 : box.top + box.height / 2;
      post(`· drag ${describe(from)} to ${describe(to)}`);
      await input([{ type: "drag", ...start, toX: box.left + Math.min(box.width / 2, 60), toY }]);
      await frames();
    },
    size: (width, height) => input([{ type: "size", width, height }]),
    shot: async (name) => { await frames(); await sleep(100); post(`shot:${name}`); },
  };
})();
