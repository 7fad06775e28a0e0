// Reports once the start page has loaded (its own scripts and style sheet included), then
// closes the window.
(function () {
  const done = () => {
    window.webkit.messageHandlers.lumoraProbe.postMessage("loaded");
    window.__LUMORA__.core.invoke("plugin:window|close", {});
  };
  if (document.readyState === "complete") done();
  else window.addEventListener("load", done, { once: true });
})();
