// Where a JSON text goes wrong, in line and column, since the web view's parser names no
// position. Answers null for a well-formed text.

export function jsonProblem(text) {
  let at = 0;
  const fail = (what) => { throw { at, what }; };
  const space = () => { while (at < text.length && " \t\n\r".includes(text[at])) at++; };
  const literal = (word) => { if (text.startsWith(word, at)) at += word.length; else fail("a value"); };
  const string = () => {
    at++;
    for (; at < text.length; at++) {
      const c = text[at];
      if (c === "\"") { at++; return; }
      if (c === "\\") at++;
      else if (c < " ") fail("the closing quote of the text");
    }
    fail("the closing quote of the text");
  };
  const numberValue = () => {
    const match = /^-?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?/.exec(text.slice(at));
    if (!match) fail("a value");
    at += match[0].length;
  };
  const value = (depth) => {
    if (depth > 128) fail("less nesting");
    space();
    const c = text[at];
    if (c === "{") {
      at++; space();
      if (text[at] === "}") { at++; return; }
      for (;;) {
        space();
        if (text[at] !== "\"") fail("a name in quotes");
        string(); space();
        if (text[at] !== ":") fail("a colon");
        at++; value(depth + 1); space();
        if (text[at] === ",") { at++; continue; }
        if (text[at] === "}") { at++; return; }
        fail("a comma or a closing brace");
      }
    }
    if (c === "[") {
      at++; space();
      if (text[at] === "]") { at++; return; }
      for (;;) {
        value(depth + 1); space();
        if (text[at] === ",") { at++; continue; }
        if (text[at] === "]") { at++; return; }
        fail("a comma or a closing bracket");
      }
    }
    if (c === "\"") return string();
    if (c === "t") return literal("true");
    if (c === "f") return literal("false");
    if (c === "n") return literal("null");
    return numberValue();
  };
  try {
    value(0);
    space();
    if (at < text.length) fail("the end of the text");
    return null;
  } catch (problem) {
    if (!problem || typeof problem.at !== "number") throw problem;
    const before = text.slice(0, problem.at).split("\n");
    const found = problem.at < text.length ? `“${text[problem.at]}”` : "the end";
    return { line: before.length, column: before.at(-1).length + 1,
      message: `Line ${before.length}, column ${before.at(-1).length + 1}: expected ${problem.what}, found ${found}.` };
  }
}
