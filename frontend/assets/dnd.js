// Dragging with the pointer: an element with data-drag="<kind>:<id>" can be dropped on a zone
// with data-drop (a JSON description of the place) whose data-accepts names its kind. The
// items of a zone (data-drop-item) give the drop position, shown as a line while dragging.
// Escape cancels a drag.

let drag = null;
const kThreshold = 6;

// What lies under the pointer, beneath the cover that shows the dragging cursor.
function zoneAt(x, y) {
  const hit = document.elementsFromPoint(x, y).find((node) => node !== drag.cover);
  let zone = hit?.closest("[data-drop]");
  while (zone && (!zone.dataset.accepts.split(" ").includes(drag.kind) || drag.source.contains(zone))) {
    zone = zone.parentElement?.closest("[data-drop]");
  }
  return zone ?? null;
}

function indexIn(zone, y) {
  const items = [...zone.querySelectorAll(":scope > [data-drop-item]")].filter((item) => item !== drag.source);
  const index = items.findIndex((item) => {
    const box = item.getBoundingClientRect();
    return y < box.top + box.height / 2;
  });
  return { items, index: index < 0 ? items.length : index };
}

// Moves the drop line and the zone's mark only when they change: each change restyles the
// zone, which on a long page holds hundreds of cards.
function showIndicator(zone, y) {
  if (zone !== drag.zone) {
    drag.zone?.classList.remove("drop-target");
    zone?.classList.add("drop-target");
    drag.zone = zone;
    drag.at = null;
  }
  if (!zone || zone.dataset.dropEnd !== undefined) {
    drag.indicator.remove();
    drag.at = null;
    return;
  }
  const { items, index } = indexIn(zone, y);
  const before = index < items.length ? items[index] : null;
  if (drag.at !== null && drag.at === before && drag.indicator.isConnected) return;
  drag.at = before;
  if (before) before.before(drag.indicator);
  else if (items.length > 0) items.at(-1).after(drag.indicator);
  else zone.prepend(drag.indicator);
}

function end() {
  drag?.ghost?.remove();
  drag?.cover?.remove();
  drag?.indicator.remove();
  drag?.zone?.classList.remove("drop-target");
  drag = null;
}

export function setUpDragging(onDrop) {
  document.addEventListener("pointerdown", (event) => {
    if (event.button !== 0) return;
    const source = event.target.closest("[data-drag]");
    if (!source || event.target.closest("input, textarea, select, [data-no-drag]")) return;
    const [kind, ...id] = source.dataset.drag.split(":");
    drag = { kind, id: id.join(":"), source, x: event.clientX, y: event.clientY, started: false, zone: null, at: null,
      indicator: Object.assign(document.createElement("div"), { className: "drop-indicator" }) };
  });
  document.addEventListener("pointermove", (event) => {
    if (!drag) return;
    if (!drag.started) {
      if (Math.hypot(event.clientX - drag.x, event.clientY - drag.y) < kThreshold) return;
      drag.started = true;
      // The grabbing cursor comes from a cover over the window: a class on the body would
      // restyle every element of the page, twice a drag, and on a long page that shows.
      drag.cover = Object.assign(document.createElement("div"), { className: "drag-cover" });
      document.body.append(drag.cover);
      drag.ghost = drag.source.cloneNode(true);
      drag.ghost.removeAttribute("id");
      drag.ghost.className += " drag-ghost";
      drag.ghost.setAttribute("aria-hidden", "true");
      drag.ghost.style.width = `${Math.min(320, drag.source.getBoundingClientRect().width)}px`;
      document.body.append(drag.ghost);
    }
    event.preventDefault();
    drag.ghost.style.transform = `translate(${event.clientX + 8}px, ${event.clientY + 8}px)`;
    showIndicator(zoneAt(event.clientX, event.clientY), event.clientY);
  });
  document.addEventListener("pointerup", (event) => {
    if (!drag) return;
    const current = drag;
    if (!current.started) { drag = null; return; }
    const zone = zoneAt(event.clientX, event.clientY);
    const index = zone ? (zone.dataset.dropEnd !== undefined ? Infinity : indexIn(zone, event.clientY).index) : -1;
    end();
    // The click that follows a drag must not select what was under the pointer.
    const swallow = (e) => { e.stopPropagation(); e.preventDefault(); };
    window.addEventListener("click", swallow, { capture: true, once: true });
    setTimeout(() => window.removeEventListener("click", swallow, { capture: true }), 0);
    if (zone) onDrop({ kind: current.kind, id: current.id }, JSON.parse(zone.dataset.drop), index);
  });
  document.addEventListener("keydown", (event) => { if (event.key === "Escape" && drag?.started) { event.preventDefault(); end(); } }, true);
}

export const isDragging = () => Boolean(drag?.started);
