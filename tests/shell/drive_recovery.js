// Words are typed into a callout and, before the page's autosave, the web process is
// killed; the shell loads the page again, and this script, injected again into the new page,
// finds out from the fragment (or from the mark it left in localStorage) that it is the
// second time. It checks that the page says what happened and offers the words back, takes
// them back, types on, and reports one JSON object.
(async function () {
  if (window.__lumoraDriven) return;
  window.__lumoraDriven = true;
  const { post, faults, $, $$, sleep, input, until, click, key, type } = window.__lumoraDrive;  // drive_prelude.js
  const mark = "lumora-drive-recovery";
  const ended = location.hash === "#web-process-ended" || localStorage.getItem(mark) === "killed";
  if (!ended) {
    // Words typed and, before the page's autosave, the web process killed.
    await window.__lumoraCourse.edit("Typed before the crash");  // drive_course_edit.js
    await until("the words typed", () => window.__lumoraCourse.textField().value.endsWith("Typed before the crash"), 10);
    localStorage.setItem(mark, "killed");
    await sleep(100);  // the storage writes reach the storage process before this one dies
    await input([{ type: "kill-web-process" }]);
    await sleep(15000);
    post(JSON.stringify({ driverFailed: "the web process is still running", faults }));
    return;
  }
  localStorage.removeItem(mark);
  const report = { location: location.href };
  // The page says what happened and takes the author back to the block, offering the words.
  report.notice = await until("the notice", () => $$(".message").map((m) => m.textContent).find((t) => t.includes("stopped unexpectedly")));
  const offer = await until("the offer of the kept words", () => $("#inspector [data-kept-offer]"));
  report.offer = offer.textContent;
  report.storedBeforeRestore = (await window.__LUMORA__.core.invoke("list_blocks", { pageId: (await window.__LUMORA__.core.invoke("list_pages",
    { projectId: (await window.__LUMORA__.core.invoke("list_projects", {}))[0].id }))[0].id }))[0].props.body;
  await click($("#inspector [data-action=restore-kept]"));
  await until("the words back", () => window.__lumoraCourse.textField()?.value === "Typed before the crash");
  // The author goes on typing after them, and it is saved.
  await click(window.__lumoraCourse.textField(), "the callout's text");
  await key("ctrl+End");
  await type(" and after");
  await until("the words typed", () => window.__lumoraCourse.textField().value.endsWith(" and after"), 10);
  await until("the saved edit", () => !["Editing…", "Saving…"].includes($("[data-save-state]").textContent));
  report.shownText = window.__lumoraCourse.textField().value;
  report.offerGone = !$("#inspector [data-kept-offer]");
  report.faults = faults;
  post(JSON.stringify(report));
  await input([{ type: "close" }]);
})().catch((error) => {
  window.webkit.messageHandlers.lumoraProbe.postMessage(JSON.stringify({ driverFailed: `${error} ${error && error.stack}`, faults: window.__lumoraDrive?.faults }));
  window.__LUMORA__.core.invoke("plugin:window|close", {});
});
