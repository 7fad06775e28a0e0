// Drives one upload through the front end's own media controls for window_upload_bench: a
// project is opened, and a 64 MiB video on disk is picked with the media view's import
// button through the native file dialog, as the author picks it. The time from the file
// input's change to the library listing the stored item is reported as one JSON line.
(async function () {
  if (window.__lumoraDriven) return;
  window.__lumoraDriven = true;
  const { post, faults, $, $$, sleep, click } = window.__lumoraDrive;  // tests/shell/drive_prelude.js
  const until = async (what, probe, seconds) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(20)) {
      const value = probe();
      if (value) return value;
    }
    throw new Error(`timed out waiting for ${what}; faults: ${faults.join(" | ")}`);
  };
  try {
    await until("the project list", () => $("#projects-status") && $("#projects-status").textContent !== "Loading courses…", 60);
    const name = $("#new-project [name=name]");
    name.value = "Upload bench";
    name.dispatchEvent(new Event("input", { bubbles: true }));
    $("#new-project").requestSubmit();
    await until("the open project", () => !$("#workspace").hidden, 60);
    $("[data-view=media]").click();
    await until("the media library", () => !$("#view-media").hidden, 60);

    // Captured on the window, so the clock starts before the page's own change handler runs.
    let started = null;
    window.addEventListener("change", (event) => {
      if (event.target.id === "media-file") started = performance.now();
    }, true);
    post("dialog:bench.mp4");
    await click($("label[for=media-file]"));
    await until("the stored video", () => $$("#media-list li.media strong").some((n) => n.textContent === "bench.mp4"), 600);
    const seconds = (performance.now() - started) / 1000;
    post({ uploadSeconds: seconds, errors: $$(".message.error").map((m) => m.textContent), faults });
  } catch (error) {
    post({ driverFailed: String(error), faults });
  }
  await window.__LUMORA__.core.invoke("plugin:window|close", {}).catch(() => {});
})();
