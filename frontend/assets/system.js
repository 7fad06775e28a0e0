// What the program runs on.

import { invoke } from "./api.js";
import { h } from "./dom.js";

const labels = [
  ["platform", "Platform"], ["os_version", "System"], ["kernel_version", "Kernel"],
  ["cpu_brand", "Processor"], ["cpu_count", "Processors"], ["total_memory_mb", "Memory (MB)"],
  ["app_version", "Lumora Studio"], ["webview_version", "Web view"],
  ["data_dir", "Data folder"], ["output_dir", "Exports folder"],
];

export async function showSystem() {
  const status = document.getElementById("system-status");
  const list = document.getElementById("system");
  try {
    const info = await invoke("get_system_info", {});
    list.replaceChildren(...labels.filter(([key]) => key in info).flatMap(([key, label]) => [h("dt", {}, label), h("dd", {}, info[key])]));
    status.textContent = "";
  } catch (error) {
    status.classList.add("error");
    status.textContent = `Could not read the system information: ${error}`;
  }
}
