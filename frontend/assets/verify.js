// Verification of the open project: every block's findings go into the shared state, where
// the tree and the block editor show them beside the block.

import { attempt, invoke } from "./api.js";
import { changed, state } from "./state.js";

export async function verifyProject() {
  const status = document.getElementById("verify-status");
  status.textContent = "Verifying…";
  const results = await attempt("verify the project", () => invoke("verify_project", { projectId: state.project.id }));
  if (!results) {
    status.textContent = "";
    return;
  }
  state.findings = new Map(results.map((r) => [r.blockId, r]));
  const failing = results.filter((r) => !r.overallPassed).length;
  status.textContent = failing === 0
    ? `All ${results.length} block(s) passed.`
    : `${failing} of ${results.length} block(s) have findings.`;
  status.classList.toggle("error", failing > 0);
  changed();
}
