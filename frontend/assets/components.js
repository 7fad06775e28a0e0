// The eleven components a block can be, with props that satisfy each one's schema to start from.

export const components = [
  ["lm-accordion", "Accordion", { items: [{ title: "First", body: "" }] }],
  ["lm-tabs", "Tabs", { tabs: [{ label: "First", content: "" }] }],
  ["lm-callout", "Callout", { type: "info", body: "" }],
  ["lm-question", "Question", { question: "", options: ["", ""], correctIndex: 0 }],
  ["lm-rating", "Rating", { score: 0, maxScore: 5 }],
  ["lm-progress", "Progress", { value: 0, max: 100 }],
  ["lm-reveal", "Reveal", { prompt: "", content: "" }],
  ["lm-timeline", "Timeline", { items: [] }],
  ["lm-cards", "Cards", { cards: [] }],
  ["lm-image-block", "Image", { layout: "left", title: "", body: "" }],
  ["lm-divider", "Divider", {}],
];

export const componentLabel = (key) => components.find(([k]) => k === key)?.[1] ?? key;
export const starterProps = (key) => structuredClone(components.find(([k]) => k === key)?.[2] ?? {});
