// The web process is killed while the start screen shows; the shell loads the page again,
// and this script, injected again into the new page, finds out from the fragment (or from
// the mark it left in localStorage) that it is the second time, checks that the author can
// go on working, and reports one JSON object.
(async function () {
  if (window.__lumoraDriven) return;
  window.__lumoraDriven = true;
  const { post, faults, $, sleep, input, until } = window.__lumoraDrive;  // drive_prelude.js
  const mark = "lumora-drive-recovery";
  const ended = location.hash === "#web-process-ended" || localStorage.getItem(mark) === "killed";
  if (!ended) {
    await until("the start screen", () => $("#projects-status").textContent !== "Loading projects…");
    localStorage.setItem(mark, "killed");
    await sleep(300);  // the storage write reaches the storage process before this one dies
    await input([{ type: "kill-web-process" }]);
    await sleep(15000);
    post(JSON.stringify({ driverFailed: "the web process is still running", faults }));
    return;
  }
  localStorage.removeItem(mark);
  const report = { location: location.href };
  await until("the start screen", () => !$("#start").hidden && $("#projects-status").textContent !== "Loading projects…");
  report.startShown = true;
  // The front end's notice of what happened, and its offer of the text it kept, are to be
  // checked here once the page shows them.

  // The author goes on: a course is made and its callout edited and saved.
  await window.__lumoraCourse.edit("Written after the crash");  // drive_course_edit.js
  await until("the words typed", () => window.__lumoraCourse.textField().value.endsWith("Written after the crash"), 10);
  await until("the saved edit", () => !["Editing…", "Saving…"].includes($("[data-save-state]").textContent));
  report.shownText = window.__lumoraCourse.textField().value;
  report.faults = faults;
  post(JSON.stringify(report));
  await input([{ type: "close" }]);
})().catch((error) => {
  window.webkit.messageHandlers.lumoraProbe.postMessage(JSON.stringify({ driverFailed: `${error} ${error && error.stack}`, faults: window.__lumoraDrive?.faults }));
  window.__LUMORA__.core.invoke("plugin:window|close", {});
});
