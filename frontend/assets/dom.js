// A small element builder. Children that are not nodes are put in as text, so author
// content never becomes markup.

export function h(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (value === undefined || value === null || value === false) continue;
    if (key.startsWith("on")) node.addEventListener(key.slice(2), value);
    else if (key === "class") node.className = value;
    else if (key === "dataset") Object.assign(node.dataset, value);
    else if (key === "value" || key === "checked" || key === "selected") node[key] = value;
    else node.setAttribute(key, value === true ? "" : String(value));
  }
  for (const child of children.flat(Infinity)) {
    if (child === null || child === undefined || child === false) continue;
    node.append(child instanceof Node ? child : String(child));
  }
  return node;
}

export const button = (label, onclick, props = {}) => h("button", { type: "button", onclick, ...props }, label);

// Resolves true when the author confirms in the page's own modal dialog.
export function confirmAction(text, confirmLabel = "Delete") {
  const dialog = document.getElementById("confirm");
  dialog.querySelector("p").textContent = text;
  dialog.querySelector("[value=yes]").textContent = confirmLabel;
  dialog.returnValue = "";
  return new Promise((resolve) => {
    dialog.addEventListener("close", () => resolve(dialog.returnValue === "yes"), { once: true });
    dialog.showModal();
  });
}

// Puts a one-field form in `node`'s place; `save(text)` runs on submit with the trimmed
// text and answers whether it succeeded; cancelling or failing brings the node back.
export function renameInline(node, current, label, save) {
  const form = h("form", { class: "inline", dataset: { action: "rename-form" } },
    h("input", { name: "text", value: current, "aria-label": label, required: true }),
    h("button", { type: "submit" }, "Save"),
    button("Cancel", () => form.replaceWith(node)));
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const text = form.elements.text.value.trim();
    if (text !== "" && (await save(text))) return;
    if (form.isConnected) form.elements.text.focus();
  });
  node.replaceWith(form);
  form.elements.text.focus();
}

// Lets the author drag the children of `list` that carry data-id among themselves;
// `reorder(ids)` receives the new order.
export function sortable(list, reorder) {
  let dragged = null;
  list.addEventListener("dragstart", (event) => {
    const item = event.target.closest?.("[data-id]");
    if (!item || item.parentElement !== list) return;
    dragged = item;
    event.dataTransfer.effectAllowed = "move";
    event.dataTransfer.setData("text/plain", item.dataset.id);
    event.stopPropagation();
  });
  list.addEventListener("dragover", (event) => {
    if (dragged) event.preventDefault();
  });
  list.addEventListener("drop", (event) => {
    if (!dragged) return;
    event.preventDefault();
    event.stopPropagation();
    const ids = [...list.children].filter((child) => child.dataset.id).map((child) => child.dataset.id);
    const target = [...list.children].find((child) => child.dataset.id && child.contains(event.target));
    const moved = dragged.dataset.id;
    dragged = null;
    if (!target || target.dataset.id === moved) return;
    const to = ids.indexOf(target.dataset.id);
    ids.splice(ids.indexOf(moved), 1);
    ids.splice(to, 0, moved);
    reorder(ids);
  });
  list.addEventListener("dragend", () => { dragged = null; });
}
