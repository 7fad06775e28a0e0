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

let fieldCount = 0;
export const uniqueId = (stem) => `${stem}-${++fieldCount}`;

// Resolves true when the author confirms in the page's own modal dialog; Escape cancels.
// The focus starts on Cancel, so a stray Enter never deletes or replaces anything.
export function confirmAction(text, confirmLabel = "Delete", { title = "Please confirm", danger = true } = {}) {
  const dialog = document.getElementById("confirm");
  dialog.querySelector("h2").textContent = title;
  dialog.querySelector("p").textContent = text;
  const yes = dialog.querySelector("[value=yes]");
  yes.textContent = confirmLabel;
  yes.classList.toggle("danger", danger);
  dialog.returnValue = "";
  return new Promise((resolve) => {
    dialog.addEventListener("close", () => resolve(dialog.returnValue === "yes"), { once: true });
    dialog.showModal();
    dialog.querySelector("[value=no]").focus();
  });
}

// Puts a one-field form in `node`'s place; Enter saves through `save(text)` (answering
// whether it succeeded), Escape or Cancel brings the node back.
export function renameInline(node, current, label, save) {
  const input = h("input", { name: "text", value: current, "aria-label": label, required: true });
  const restore = () => { form.replaceWith(node); node.querySelector?.("button")?.focus(); };
  const form = h("form", { class: "inline rename", dataset: { action: "rename-form" } },
    input, h("button", { type: "submit" }, "Save"), button("Cancel", restore));
  input.addEventListener("keydown", (event) => {
    if (event.key === "Escape") { event.preventDefault(); event.stopPropagation(); restore(); }
  });
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const value = input.value.trim();
    if (value !== "" && (await save(value))) return;
    if (form.isConnected) input.focus();
  });
  node.replaceWith(form);
  input.focus();
  input.select();
}

// Re-renders `root` keeping the focus on the control with the same data-focus key.
export function keepFocus(render) {
  const key = document.activeElement?.dataset?.focus;
  render();
  if (key) document.querySelector(`[data-focus="${CSS.escape(key)}"]`)?.focus();
}

// Replaces the children of `node`, taking lists and skipping absent parts as h() does.
export function fill(node, ...children) {
  node.replaceChildren(...children.flat(Infinity).filter((c) => c !== null && c !== undefined && c !== false)
    .map((c) => (c instanceof Node ? c : String(c))));
  return node;
}

// Whether what a node was drawn from (`drawn`) is, key for key, what it would be drawn from now.
export const sameInputs = (drawn, now) => Boolean(drawn) && Object.keys(now).every((k) => drawn[k] === now[k]);

// Makes `parent`'s element children the nodes of `items`, in order. `render(item, previous)`
// answers the item's node, handing back `previous` (the node drawn for the same key last
// time, or null) when it can stay; nodes of keys no longer listed, and unkeyed ones, go.
// Nodes that stay keep their focus, scroll and state.
export function keyedChildren(parent, items, keyOf, render) {
  const previous = new Map();
  for (const child of [...parent.children]) {
    if (child.dataset.key !== undefined) previous.set(child.dataset.key, child);
    else child.remove();
  }
  let cursor = parent.firstElementChild;
  for (const item of items) {
    const key = keyOf(item);
    const old = previous.get(key) ?? null;
    previous.delete(key);
    const node = render(item, old);
    node.dataset.key = key;
    if (old && node !== old) {
      if (old === cursor) cursor = cursor.nextElementSibling;
      old.remove();
    }
    if (node === cursor) cursor = cursor.nextElementSibling;
    else parent.insertBefore(node, cursor);
  }
  for (const node of previous.values()) node.remove();
}
