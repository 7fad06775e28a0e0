// The one way the window calls a command. `call` answers the command's value; on failure it
// shows the error in plain words and throws a Failure that `act` knows is already shown.
// Cancelled dialogs are no failure: they answer null.

// Arguments already written as the UTF-8 text of their JSON object, for those that
// JSON.stringify would write too slowly (a file's bytes as an array of numbers).
export class JsonText {
  constructor(bytes) {
    this.bytes = bytes;
  }
}

const kAsJson = { headers: { "Content-Type": "application/json" } };

// The shell's invoke writes every argument object itself; `JsonText` goes out as it is.
export function invoke(command, args = {}) {
  const shell = window.__LUMORA__.core;
  return args instanceof JsonText ? shell.invoke(command, args.bytes, kAsJson) : shell.invoke(command, args);
}

export function errorText(error) {
  if (typeof error === "string") return error;
  if (error && typeof error.message === "string") return error.message;
  return String(error);
}

const kCancelTexts = new Set(["Save canceled", "Save cancelled"]);

export class Failure extends Error {}

// Strings go out as well-formed Unicode, so a pasted lone surrogate never fails a save.
const lonePart = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
export function wellFormed(value) {
  if (value instanceof JsonText) return value;
  if (typeof value === "string") return value.toWellFormed ? value.toWellFormed() : value.replace(lonePart, "\uFFFD");
  if (Array.isArray(value)) return value.length > 0 && typeof value[0] === "number" ? value : value.map(wellFormed);
  if (value && typeof value === "object") {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [wellFormed(k), wellFormed(v)]));
  }
  return value;
}

// What the author can do about a failure, for the errors whose cause is plain to see.
const kHints = [
  [/FOREIGN KEY constraint failed/, "It refers to something that no longer exists. Reopen the course and try again."],
  [/database is locked|busy/i, "The course is busy. Wait a moment and try again."],
  [/os error 2\b|No such file/, "The file is not there any more. Check where it was and try again."],
  [/os error 13\b|Permission denied/, "The program may not write there. Choose another folder."],
  [/os error 28\b|No space/, "The disk is full. Free some space and try again."],
  [/Couldn't connect|Could not connect|connect|resolve host|timed out|Timeout/i,
    "The compilation service could not be reached. Check the internet connection and try again."],
];

export function plainError(text) {
  const hint = kHints.find(([pattern]) => pattern.test(text));
  return hint ? `${text}. ${hint[1]}` : text;
}

// `quiet`: the caller shows the failure where the author is looking (the build panel).
export async function call(what, command, args = {}, { quiet = false } = {}) {
  try {
    return await invoke(command, wellFormed(args));
  } catch (error) {
    const text = errorText(error);
    if (kCancelTexts.has(text)) return null;
    if (!quiet) notify(`Could not ${what}: ${plainError(text)}`, "error");
    throw new Failure(text);
  }
}

// Wraps an author action: failures already shown stay quiet, faults of the page are shown.
export const act = (action) => async (...args) => {
  try {
    return await action(...args);
  } catch (error) {
    if (!(error instanceof Failure)) notify(`Something went wrong: ${errorText(error)}`, "error");
    return undefined;
  }
};

// Shows one line in the message area; errors and warnings stay until dismissed, notes fade.
export function notify(text, kind = "note") {
  const messages = document.getElementById("messages");
  const line = document.createElement("p");
  line.className = `message ${kind}`;
  const stays = kind === "error" || kind === "warning";
  line.setAttribute("role", stays ? "alert" : "status");
  const words = document.createElement("span");
  words.textContent = text;
  const close = document.createElement("button");
  close.type = "button";
  close.className = "link";
  close.textContent = "Dismiss";
  close.addEventListener("click", () => line.remove());
  line.append(words, " ", close);
  messages.append(line);
  // At most three at a time, so they never cover the window's controls for long.
  while (messages.children.length > 3) messages.firstElementChild.remove();
  if (!stays) setTimeout(() => line.remove(), 6000);
}
