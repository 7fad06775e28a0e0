// Drives one upload through the front end's own media controls for window_upload_bench: a
// project is opened, a 64 MiB video is given to the file input as the author's choice, and
// the time until the library lists the stored item is reported as one JSON line.
(async function () {
  if (window.__lumoraDriven) return;
  window.__lumoraDriven = true;
  const { post, faults, $, $$, sleep } = window.__lumoraDrive;  // tests/shell/drive_prelude.js
  const until = async (what, probe, seconds) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(20)) {
      const value = probe();
      if (value) return value;
    }
    throw new Error(`timed out waiting for ${what}; faults: ${faults.join(" | ")}`);
  };
  try {
    await until("the project list", () => $("#projects-status") && $("#projects-status").textContent !== "Loading projects…", 60);
    const name = $("#new-project [name=name]");
    name.value = "Upload bench";
    name.dispatchEvent(new Event("input", { bubbles: true }));
    $("#new-project").requestSubmit();
    await until("the open project", () => !$("#workspace").hidden, 60);
    $("[data-view=media]").click();
    await until("the media library", () => !$("#view-media").hidden, 60);

    const size = 64 * 1024 * 1024;
    const bytes = new Uint8Array(size);
    for (let i = 0; i < size; ++i) bytes[i] = (i * 31 + (i >> 11)) & 255;
    const files = new DataTransfer();
    files.items.add(new File([bytes], "bench.mp4", { type: "video/mp4" }));
    const started = performance.now();
    $("#media-file").files = files.files;
    $("#media-file").dispatchEvent(new Event("change"));
    await until("the stored video", () => $$("#media-list li.media strong").some((n) => n.textContent === "bench.mp4"), 600);
    const seconds = (performance.now() - started) / 1000;
    post({ uploadSeconds: seconds, bytes: size, errors: $$(".message.error").map((m) => m.textContent), faults });
  } catch (error) {
    post({ driverFailed: String(error), faults });
  }
  await window.__LUMORA__.core.invoke("plugin:window|close", {}).catch(() => {});
})();
