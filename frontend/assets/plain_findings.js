// What the course check found, in the author's words: each schema finding names the form's
// field by its label and says what is wrong ("Stars must be a number.", "Out of is
// missing."); and what a block leaves empty that it needs, which the schemas allow and the
// check lists as a note ("Text is empty.").

import { componentOf, fieldAt, pathLabel } from "./components.js";

const kKinds = { number: "a number", text: "a text", longtext: "a text", select: "one of its choices", image: "a picture",
  list: "a list", choices: "a list of answers" };

const escapeKey = (key) => key.replace(/~/g, "~0").replace(/\//g, "~1");

// Messages that only say a part inside failed; the part's own finding says what.
const kOnlyContext = /^(Failed to validate item #|Failed to validate against schema associated with property name|Failed to validate against any |Cannot validate item #)/;

const kRules = [
  [/^Missing required property '(.*)'\.?$/, (label, m, key, path) => `${pathLabel(key, `${path}/${escapeKey(m[1])}`)} is missing.`],
  [/^Value type not permitted by 'type' constraint\.?$/, (label, m, key, path) => {
    const kind = kKinds[fieldAt(key, path)?.type];
    return kind ? `${label} must be ${kind}.` : `${label} holds a kind of value this block cannot use.`;
  }],
  [/^Expected number greater than or equal to (\S+?)\.?$/, (label, m) => `${label} must be at least ${m[1]}.`],
  [/^Expected number greater than (\S+?)\.?$/, (label, m) => `${label} must be more than ${m[1]}.`],
  [/^Expected number less than or equal to (\S+?)\.?$/, (label, m) => `${label} must be at most ${m[1]}.`],
  [/^Expected number less than (\S+?)\.?$/, (label, m) => `${label} must be less than ${m[1]}.`],
  [/^Array should contain no fewer than (\d+)/, (label, m) => `${label} needs at least ${m[1]}.`],
  [/^Array should contain no more than (\d+)/, (label, m) => `${label} can hold at most ${m[1]}.`],
  [/^String should be no fewer than (\d+)/, (label, m) => `${label} needs at least ${m[1]} characters.`],
  [/^String should be no more than (\d+)/, (label, m) => `${label} can have at most ${m[1]} characters.`],
  [/^Failed to match against any enum values\.?$/, (label) => `${label} must be one of the choices offered.`],
  [/^Failed to match regex/, (label) => `${label} is not written in the form it needs.`],
];

// The findings of one block's schema stage in plain words, without the ones that only
// repeat that something inside failed.
export function plainSchemaFindings(componentKey, errors) {
  const texts = [];
  for (const issue of errors) {
    const path = issue.path ?? "";
    if (kOnlyContext.test(issue.message) && errors.some((other) => other !== issue && (other.path ?? "").startsWith(path))) continue;
    const label = pathLabel(componentKey, path);
    const rule = kRules.find(([pattern]) => pattern.test(issue.message));
    const text = rule ? rule[1](label, rule[0].exec(issue.message), componentKey, path === "props" ? "" : path)
      : path === "props" ? friendlyMessage(issue.message) : `${label}: ${issue.message}`;
    // A missing field's finding leads to that field.
    const missing = /^Missing required property '(.*)'/.exec(issue.message);
    texts.push({ path: missing && path !== "props" ? `${path}/${escapeKey(missing[1])}` : issue.path, text });
  }
  return texts;
}

const isBlank = (value) => typeof value === "string" && value.trim() === "";

function emptyFields(fields, props, prefix = "") {
  const empty = [];
  for (const field of fields) {
    if (!field.required) continue;
    const value = props[field.key];
    const label = `${prefix}${field.label}`;
    if (field.type === "list") {
      if (Array.isArray(value) && value.length === 0) empty.push(`${label} has none yet.`);
      if (Array.isArray(value)) {
        value.forEach((item, i) => {
          if (item && typeof item === "object" && !Array.isArray(item)) empty.push(...emptyFields(field.fields, item, `${field.item} ${i + 1} › `));
        });
      }
    } else if (field.type === "choices") {
      if (Array.isArray(value) && value.length === 0) empty.push(`${label} has none yet.`);
      if (Array.isArray(value)) value.forEach((answer, i) => { if (isBlank(answer)) empty.push(`${field.item} ${i + 1} is empty.`); });
    } else if (isBlank(value)) {
      empty.push(`${label} is empty.`);
    }
  }
  return empty;
}

// What `block` leaves empty that a learner would need: required texts that are blank and
// required lists with nothing in them.
export function incompleteParts(block) {
  const component = componentOf(block.componentKey);
  const props = block.props;
  if (!component || !props || typeof props !== "object" || Array.isArray(props)) return [];
  return emptyFields(component.fields, props);
}

export function friendlyMessage(message) {
  return message.replace(/^Syntax error: (SyntaxError: )?/, "Syntax error: ").replace(/^Props is not valid JSON: /, "The content is not valid JSON: ");
}

// Every finding of one block's verification as { path, where, text }: the schema's in plain
// words (the field named in the text), the script's under "Tracking script".
export function findingsOf(componentKey, result) {
  if (!result) return [];
  const schema = plainSchemaFindings(componentKey, result.stages.schema.errors)
    .map(({ path, text }) => ({ path, where: "", text }));
  const script = result.stages.static.errors.map((issue) => ({
    path: issue.path ?? null,
    where: issue.path !== null && issue.path !== undefined ? pathLabel(componentKey, issue.path) : "Tracking script",
    text: friendlyMessage(issue.message),
  }));
  return [...schema, ...script];
}
