// The About panel: the program's version and what it runs on.

import { call } from "./api.js";
import { h } from "./dom.js";

const labels = [
  ["app_version", "Lumora Studio version"], ["platform", "Platform"], ["os_version", "System"], ["kernel_version", "Kernel"],
  ["cpu_brand", "Processor"], ["cpu_count", "Processors"], ["total_memory_mb", "Memory (MB)"],
  ["webview_version", "Web view"], ["data_dir", "Data folder"], ["output_dir", "Exports folder"],
];

export async function showAbout() {
  const dialog = document.getElementById("about");
  const list = document.getElementById("system");
  dialog.showModal();
  try {
    const info = await call("read the system information", "get_system_info", {});
    list.replaceChildren(...labels.filter(([key]) => key in info).flatMap(([key, label]) => [h("dt", {}, label), h("dd", {}, String(info[key]))]));
  } catch {
    list.replaceChildren(h("dt", {}, "System"), h("dd", {}, "Could not be read."));
  }
}
