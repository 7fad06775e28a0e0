// What both driving scripts share: the channel back to lumora-frontend-probe, the page's
// own script faults (so a failing step says why), and small DOM helpers. Runs before the
// driving script, once per page.
(function () {
  if (window.__lumoraDrive) return;
  const faults = [];
  window.addEventListener("error", (e) => faults.push(`${e.message} at ${e.filename}:${e.lineno}`));
  window.addEventListener("unhandledrejection", (e) => faults.push(String(e.reason)));
  window.__lumoraDrive = {
    post: (value) => window.webkit.messageHandlers.lumoraProbe.postMessage(typeof value === "string" ? value : JSON.stringify(value)),
    faults,
    $: (selector) => document.querySelector(selector),
    $$: (selector) => [...document.querySelectorAll(selector)],
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  };
})();
