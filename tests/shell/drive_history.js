// Undo and redo with real input: an edit, a drag, an add and a delete, each undone and redone
// with the window's Undo and Redo buttons. Before and after each step the probe copies the
// database ("copydb:"), so the test can compare the stored records themselves.
(async function () {
  if (window.__lumoraDriven) return;
  window.__lumoraDriven = true;
  const { post, $, $$, sleep, click, drag, until, cards, saved, field, fillIn, addBlock: add, createCourse } = window.__lumoraDrive; // drive_prelude.js
  const report = { copies: [] };
  const names = () => cards().map((c) => c.querySelector(".card-head .name").textContent);
  const cardOf = (name) => cards().find((c) => c.querySelector(".card-head .name").textContent === name);
  // The database as it is now, under `name`; the copy is made before the next message is read.
  const copy = async (name) => {
    await saved();
    await sleep(300);
    post(`copydb:${name}.db`);
    report.copies.push(name);
    await sleep(300);
  };
  let travels = 0;
  const travel = async (button, word) => {
    travels += 1;
    const before = $$(".message").filter((m) => m.textContent.startsWith(word)).length;
    await click($(button));
    await until(`${word} done`, () => $$(".message").filter((m) => m.textContent.startsWith(word)).length > before || travels > 99);
  };
  // Each step: the state before it, after it, after its undo and after its redo.
  const stepRoundTrip = async (name, action) => {
    await copy(`${name}-before`);
    await action();
    await copy(`${name}-after`);
    await travel("#undo", "Undid");
    await copy(`${name}-undone`);
    await travel("#redo", "Redid");
    await copy(`${name}-redone`);
  };

  try {
    await until("the project list", () => $("#projects-status").textContent !== "Loading courses…");
    await createCourse("History", "One");

    await add("lm-callout");
    await fillIn(field("Text"), "Mind the gap");
    await add("lm-question");
    await fillIn(field("Question"), "Which colour marks exits?");
    await add("lm-accordion");
    await fillIn(field("Heading"), "Getting started");
    // A block inside the accordion, so the delete takes a nested block with it.
    await click($("#inspector [data-action=add-inside]"));
    await until("the block inside", () => $$("#page-view .slot-area .card").length === 1);
    await saved();

    await stepRoundTrip("edit", async () => {
      await click(cardOf("Callout").querySelector(".card-head"));
      await until("the callout inspector", () => $("#inspector .pane-title")?.textContent.endsWith("Callout"));
      await fillIn(field("Text"), "Mind the gap, please");
    });
    await stepRoundTrip("move", async () => {
      await drag(cardOf("Accordion").querySelector(".card-head"), cardOf("Callout"), "top");
      await until("the accordion first", () => names()[0] === "Accordion");
    });
    await stepRoundTrip("add", () => add("lm-rating"));
    await stepRoundTrip("delete", async () => {
      await click(cardOf("Accordion").querySelector(".card-head"));
      await until("the accordion inspector", () => $("#inspector .pane-title")?.textContent.endsWith("Accordion"));
      await click($("#inspector [data-action=delete-block]"));
      await until("the confirmation", () => $("#confirm").open);
      await click($("#confirm [value=yes]"));
      await until("the accordion gone", () => !cardOf("Accordion"));
    });
    report.finalNames = names();
  } catch (error) {
    report.driverFailed = String(error);
  }
  report.errorsShown = $$(".message.error").map((m) => m.textContent);
  post(JSON.stringify(report));
  await window.__LUMORA__.core.invoke("plugin:window|close", {});
})();
