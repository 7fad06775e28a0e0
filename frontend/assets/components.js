// The eleven components a block can be: the author's name for each, its icon, the fields of
// its props as the back end's schemas name them (with the form each field takes), props
// that satisfy the schema to start from, and for containers the slots that hold children.

const text = (key, label, extra = {}) => ({ key, label, type: "text", ...extra });
const long = (key, label, extra = {}) => ({ key, label, type: "longtext", ...extra });
const number = (key, label, extra = {}) => ({ key, label, type: "number", ...extra });
const required = { required: true };

export const calloutTypes = [
  ["info", "Information"], ["warning", "Warning"], ["success", "Success"], ["danger", "Danger"], ["tip", "Tip"],
];

// Slot names are stored with the block; the words are what the author sees.
const indexedSlots = (listKey, prefix, word, titleKey) => (props) =>
  (Array.isArray(props[listKey]) ? props[listKey] : []).map((item, i) => ({
    slot: `${prefix}-${i + 1}`,
    label: item && typeof item[titleKey] === "string" && item[titleKey].trim() !== "" && item[titleKey] !== `${word} ${i + 1}`
      ? `${word} ${i + 1}: ${item[titleKey]}` : `${word} ${i + 1}`,
  }));

export const components = [
  {
    key: "lm-accordion", name: "Accordion", icon: "☰",
    fields: [{ key: "items", label: "Sections", item: "Section", type: "list", ...required,
      fields: [text("title", "Heading", required), long("body", "Text", required)] }],
    starter: { items: [{ title: "Section 1", body: "" }] },
    slots: indexedSlots("items", "section", "Section", "title"),
  },
  {
    key: "lm-tabs", name: "Tabs", icon: "⊟",
    fields: [{ key: "tabs", label: "Tabs", item: "Tab", type: "list", ...required,
      fields: [text("label", "Tab name", required), long("content", "Content", required)] }],
    starter: { tabs: [{ label: "Tab 1", content: "" }] },
    slots: indexedSlots("tabs", "tab", "Tab", "label"),
  },
  {
    key: "lm-callout", name: "Callout", icon: "ℹ",
    fields: [{ key: "type", label: "Kind", type: "select", options: calloutTypes, ...required }, long("body", "Text", required)],
    starter: { type: "info", body: "" },
  },
  {
    key: "lm-question", name: "Question", icon: "?",
    fields: [long("question", "Question", required),
      { key: "options", label: "Answers", item: "Answer", type: "choices", correctKey: "correctIndex", ...required }],
    starter: { question: "", options: ["", ""], correctIndex: 0 },
  },
  {
    key: "lm-rating", name: "Rating", icon: "★",
    fields: [number("score", "Stars shown", required), number("maxScore", "Out of", required)],
    starter: { score: 0, maxScore: 5 },
  },
  {
    key: "lm-progress", name: "Progress bar", icon: "▰",
    fields: [number("value", "Value", required), number("max", "Maximum", required)],
    starter: { value: 0, max: 100 },
  },
  {
    key: "lm-reveal", name: "Reveal", icon: "◐",
    fields: [text("prompt", "Button text", required), long("content", "Hidden text", required)],
    starter: { prompt: "Show more", content: "" },
    slots: () => [{ slot: "content", label: "Revealed content" }],
  },
  {
    key: "lm-timeline", name: "Timeline", icon: "⋮",
    fields: [{ key: "items", label: "Events", item: "Event", type: "list", ...required,
      fields: [text("date", "Date"), text("title", "Title"), long("body", "Text")] }],
    starter: { items: [{ date: "", title: "", body: "" }] },
  },
  {
    key: "lm-cards", name: "Flip cards", icon: "❐",
    fields: [{ key: "cards", label: "Cards", item: "Card", type: "list", ...required,
      fields: [long("front", "Front"), long("back", "Back")] }],
    starter: { cards: [{ front: "", back: "" }] },
  },
  {
    key: "lm-image-block", name: "Image", icon: "▣",
    fields: [{ key: "image", label: "Picture", type: "image" }, text("alt", "Alternative text (for screen readers)"),
      text("title", "Title"), long("body", "Caption", required),
      { key: "layout", label: "Picture position", type: "select", options: [["left", "Left of the text"], ["right", "Right of the text"], ["top", "Above the text"]] }],
    starter: { layout: "left", title: "", body: "" },
  },
  {
    key: "lm-divider", name: "Divider", icon: "―",
    fields: [text("label", "Label"), { key: "style", label: "Line", type: "select", options: [["", "Plain"], ["dashed", "Dashed"], ["dotted", "Dotted"], ["thick", "Thick"]] }],
    starter: {},
  },
];

const byKey = new Map(components.map((c) => [c.key, c]));

export const componentOf = (key) => byKey.get(key) ?? null;
export const componentName = (key) => byKey.get(key)?.name ?? "Custom block";
export const componentIcon = (key) => byKey.get(key)?.icon ?? "◇";
export const starterProps = (key) => structuredClone(byKey.get(key)?.starter ?? {});
export const slotsOf = (block) => byKey.get(block.componentKey)?.slots?.(block.props ?? {}) ?? [];
export const isContainer = (key) => Boolean(byKey.get(key)?.slots);

// The words for a slot of `block`, also for a slot its props no longer name.
export function slotLabel(block, slot) {
  const known = slotsOf(block).find((s) => s.slot === (slot ?? ""));
  return known ? known.label : slot ? `Part “${slot}”` : "Inside";
}

// A props path (a JSON Pointer) in the author's words: "Sections › Section 2 › Heading".
export function pathLabel(componentKey, path) {
  if (path === null || path === undefined) return "";
  if (path === "props") return "Content";
  const parts = path.split("/").slice(1).map((p) => p.replace(/~1/g, "/").replace(/~0/g, "~"));
  if (parts.length === 0) return "This block";
  const words = [];
  let fields = byKey.get(componentKey)?.fields ?? [];
  let listField = null;
  for (const part of parts) {
    if (listField && /^\d+$/.test(part)) {
      words.push(`${listField.item} ${Number(part) + 1}`);
      fields = listField.fields ?? [];
      listField = null;
      continue;
    }
    const field = fields.find((f) => f.key === part);
    words.push(field ? field.label : part);
    listField = field && (field.type === "list" || field.type === "choices") ? field : null;
  }
  return words.join(" › ");
}

// The form's field at a props path, or null where the form has none (an item of a list of
// answers is a text of the list's own).
export function fieldAt(componentKey, path) {
  const parts = (path ?? "").split("/").slice(1).map((p) => p.replace(/~1/g, "/").replace(/~0/g, "~"));
  let fields = byKey.get(componentKey)?.fields ?? [];
  let field = null;
  for (const part of parts) {
    if (field && (field.type === "list" || field.type === "choices") && /^\d+$/.test(part)) {
      if (field.type === "choices") return { label: `${field.item} ${Number(part) + 1}`, type: "text" };
      fields = field.fields ?? [];
      continue;
    }
    field = fields.find((f) => f.key === part) ?? null;
    if (!field) return null;
  }
  return field;
}
