// The project file (archive or snapshot): header lines "key: value" up to the first blank
// line, then the project's records as one JSON document. `sum` is a checksum of that JSON
// text, so a damaged or edited body is noticed before anything is imported.

export const kFormat = "lumora-project/1";

export function checksum(text) {
  let hash = 0x811c9dc5;
  for (const byte of new TextEncoder().encode(text)) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
  return `fnv1a32:${hash.toString(16).padStart(8, "0")}`;
}

const oneLine = (text) => String(text).replace(/[\r\n]+/g, " ").trim();

export function composeProjectFile(records, note = "") {
  const body = JSON.stringify(records);
  return [
    "----- Lumora Studio project -----",
    `format: ${kFormat}`,
    `project: ${oneLine(records.project.name)}`,
    `created: ${new Date().toISOString()}`,
    `note: ${oneLine(note)}`,
    `sum: ${checksum(body)}`,
    "",
    body,
    "",
  ].join("\n");
}

// Answers { header, records } or throws an Error whose message tells the author what is wrong.
export function parseProjectFile(text) {
  const match = /\r?\n[ \t]*\r?\n/.exec(text);
  if (!match) throw new Error("The file has no project in it (no blank line after its header).");
  const header = {};
  for (const line of text.slice(0, match.index).split(/\r?\n/)) {
    if (line.startsWith("-----")) continue;
    const colon = line.indexOf(":");
    if (colon >= 0) header[line.slice(0, colon).trim()] = line.slice(colon + 1).trim();
  }
  if (header.format !== undefined && header.format !== kFormat) {
    throw new Error(`The file is of another format (${header.format}).`);
  }
  const body = text.slice(match.index + match[0].length).trim();
  if (header.sum !== undefined && header.sum !== checksum(body)) {
    throw new Error("The file is damaged: its contents do not match its checksum.");
  }
  let records;
  try {
    records = JSON.parse(body);
  } catch (error) {
    throw new Error(`The project in the file is not valid JSON: ${error.message}`);
  }
  const lists = ["pages", "subsections", "blocks"];
  if (!records || typeof records.project !== "object" || records.project === null ||
      lists.some((key) => !Array.isArray(records[key]))) {
    throw new Error("The file does not hold a project with its pages, subsections and blocks.");
  }
  return { header, records };
}
