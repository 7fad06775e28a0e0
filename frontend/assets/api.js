// The command channel and the ways its answers reach the author. Every error a command
// answers is shown in plain words; nothing is swallowed.

export const invoke = (command, args = {}) => window.__LUMORA__.core.invoke(command, args);

// A command's error is its text; anything else (a script fault) is shown by its message.
export function errorText(error) {
  if (typeof error === "string") return error;
  if (error && typeof error.message === "string") return error.message;
  return String(error);
}

let messages = null;

// Shows one line in the message area; errors stay until dismissed, notes fade.
export function notify(text, kind = "note") {
  messages ??= document.getElementById("messages");
  const line = document.createElement("p");
  line.className = `message ${kind}`;
  line.setAttribute("role", kind === "error" ? "alert" : "status");
  line.textContent = text;
  const close = document.createElement("button");
  close.type = "button";
  close.className = "link";
  close.textContent = "Dismiss";
  close.addEventListener("click", () => line.remove());
  line.append(" ", close);
  messages.append(line);
  if (kind !== "error") setTimeout(() => line.remove(), 6000);
}

export function reportError(what, error) {
  notify(`Could not ${what}: ${errorText(error)}`, "error");
}

// Runs one author action: its error is reported as "Could not <what>", and the answer
// (or undefined after an error) is returned.
export async function attempt(what, action) {
  try {
    return await action();
  } catch (error) {
    reportError(what, error);
    return undefined;
  }
}

export const nowSeconds = () => Math.floor(Date.now() / 1000);

export function formatSeconds(seconds) {
  return new Date(seconds * 1000).toLocaleString();
}
