// Shared by the driving scripts that edit one callout: window.__lumoraCourse.edit(words)
// opens the only project (making it first, with one page and one callout, when there is
// none), selects the callout, puts the cursor at the end of its text and types `words`
// there with nothing after them; `then` are more input actions played right after the
// last key, in the same run (such as closing the window).
(function () {
  if (window.__lumoraCourse) return;
  const { $, $$, click, key, input, until, cards, createCourse } = window.__lumoraDrive;  // drive_prelude.js
  const textField = () => {
    const label = [...$("#inspector").querySelectorAll("label")].find((l) => l.textContent.startsWith("Text"));
    return label && (label.htmlFor ? document.getElementById(label.htmlFor) : label.querySelector("textarea, input"));
  };

  const makeCourse = async () => {
    await createCourse("Closing time", "Only page");
    await click($$(".outline-page .page-title")[0]);
    await until("the page shown", () => $("#page-title")?.textContent === "Only page");
    await click($("#page-view .area [data-action=add-block]"));
    await click(await until("the palette", () => $('#page-view .palette:not([hidden]) [data-component="lm-callout"]')));
    await until("the callout", () => cards().length === 1 && textField());
  };

  const openCourse = async () => {
    await click($("#projects [data-action=open-project]"));
    await until("the project", () => !$("#workspace").hidden && cards().length === 1);
    await click(cards()[0].querySelector(".card-head"), "the callout");
    await until("the callout's form", () => textField());
  };

  window.__lumoraCourse = {
    cards,
    textField,
    edit: async (words, then = []) => {
      await until("the project list", () => $("#projects-status").textContent !== "Loading courses…");
      await ($("#projects li") ? openCourse() : makeCourse());
      await click(textField(), "the callout's text");
      await key("ctrl+End");
      await input([{ type: "text", text: words }, ...then]);
    },
  };
})();
