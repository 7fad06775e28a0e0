// The author types into a block's field and closes the window at once, long before the
// page's autosave would run: the words must be stored all the same. The words come from
// window.__lumoraWords, set by the test for each run; the close is the window manager's.
(async function () {
  if (window.__lumoraDriven) return;
  window.__lumoraDriven = true;
  const { post, faults, sleep } = window.__lumoraDrive;  // drive_prelude.js
  await window.__lumoraCourse.edit(window.__lumoraWords, [{ type: "close" }]);  // drive_course_edit.js
  // The window goes once the page has saved, at most a few seconds after the close.
  await sleep(15000);
  post(JSON.stringify({ driverFailed: "the window is still open", faults }));
})().catch((error) => {
  window.webkit.messageHandlers.lumoraProbe.postMessage(JSON.stringify({ driverFailed: `${error} ${error && error.stack}`, faults: window.__lumoraDrive?.faults }));
  window.__LUMORA__.core.invoke("plugin:window|close", {});
});
