// Tab goes round the window. WebKit lets Tab leave the last control for the page itself,
// where nothing shows the focus and the next Tab starts over: one stop in every round
// that the author cannot see. An open modal dialog keeps the round inside itself.

const kCandidates = "a[href], button, input, select, textarea, summary, [tabindex]";

function isTabStop(node) {
  if (node.disabled || node.tabIndex < 0 || node.closest("[inert]")) return false;
  if (node.matches("input[type=hidden]") || node.getClientRects().length === 0) return false;
  // Of a group of radio buttons with one chosen, only the chosen one is a stop.
  if (node.type === "radio" && !node.checked && node.name &&
      document.querySelector(`input[type=radio][name="${CSS.escape(node.name)}"]:checked`)) return false;
  return getComputedStyle(node).visibility === "visible";
}

// Only the ends matter, so the search stops at the first stop from each side.
function endStop(scope, fromEnd) {
  const nodes = scope.querySelectorAll(kCandidates);
  for (let k = 0; k < nodes.length; ++k) {
    const node = nodes[fromEnd ? nodes.length - 1 - k : k];
    if (isTabStop(node)) return node;
  }
  return null;
}

export function keepTabInWindow() {
  document.addEventListener("keydown", (event) => {
    // With Shift held, WebKitGTK names the key "Unidentified" (X's ISO_Left_Tab); its code is still Tab.
    if ((event.key !== "Tab" && event.code !== "Tab") || event.ctrlKey || event.altKey || event.metaKey || event.defaultPrevented) return;
    const scope = document.querySelector("dialog[open]") ?? document.body;
    const active = document.activeElement;
    const leaving = event.shiftKey
      ? active === document.body || active === endStop(scope, false)
      : active === endStop(scope, true);
    if (!leaving) return;
    const next = endStop(scope, event.shiftKey);
    if (!next) return;
    event.preventDefault();
    next.focus();
  });
}
