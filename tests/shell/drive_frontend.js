// Drives the authoring window as a course author would, with real pointer and keyboard input
// on the visible controls, and reports what the page showed after each step as one JSON
// object. Dialog answers, input and screenshots are asked of lumora-frontend-probe; the
// course is read back through list_blocks only to check what the back end stored.
(async function () {
  if (window.__lumoraDriven) return;
  window.__lumoraDriven = true;
  const drive = window.__lumoraDrive;  // drive_prelude.js
  const { post, faults, $, $$, sleep, click, type, key, shot, cards, saved, field, typed, fillIn, addBlock: add } = drive;
  const report = { steps: [], audits: {} };
  const messages = () => $$(".message").map((m) => m.textContent.replace(/ Dismiss$/, ""));
  // Polls until `probe` answers something truthy; generous, for a loaded machine.
  const until = async (what, probe, seconds = 30) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(40)) {
      const value = probe();
      if (value) return value;
    }
    throw new Error(`timed out waiting for ${what}; messages: ${messages().join(" | ")}; faults: ${faults.join(" | ")}; save: ${$("[data-save-state]")?.textContent}; focus: ${document.activeElement?.outerHTML.slice(0, 120)}; log: ${log.slice(-12).join(" / ")}`);
  };
  const step = (name) => report.steps.push(name);
  const log = [];
  new MutationObserver(() => log.push(`render ${Date.now() % 100000}`)).observe($("#page-view"), { childList: true });
  for (const type of ["pointerdown", "pointerup", "click", "focusin"]) {
    document.addEventListener(type, (e) => log.push(`${type} ${Date.now() % 100000} ${e.target.tagName} ${(e.target.textContent || "").slice(0, 20)}`), true);
  }
  window.__log = log;
  const invoke = (command, args) => window.__LUMORA__.core.invoke(command, args);
  const projectId = async () => (await invoke("list_projects", {}))[0].id;
  const cardOf = (name) => cards().find((c) => c.querySelector(".card-head .name").textContent === name);
  const selectCard = async (name) => {
    await click(cardOf(name)?.querySelector(".card-head"), `the ${name} card`);
    await until(`the ${name} inspector`, () => $("#inspector .pane-title")?.textContent.endsWith(name));
  };
  const audit = async (name) => {
    const result = await window.axe.run(document, { runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"] } });
    report.audits[name] = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  };
  const storedBlocks = async () => {
    const pages = await invoke("list_pages", { projectId: await projectId() });
    const lists = await Promise.all(pages.map((p) => invoke("list_blocks", { pageId: p.id })));
    return Object.fromEntries(pages.map((p, i) => [p.title, lists[i]]));
  };

  // The start screen, and system information in About.
  await until("the project list", () => $("#projects-status").textContent !== "Loading courses…");
  await shot("start.png");
  await audit("start");
  await click($("#about-button"));
  report.systemShown = await until("the system information", () => $("#system dt")?.textContent === "Lumora Studio version" && $("#system dd:nth-of-type(2)")?.textContent);
  await key("Escape");
  await until("About closed", () => !$("#about").open);
  step("start");

  // A course, created with the keyboard in the name field.
  await click($("#new-project-name"));
  await type("Onboarding <b>course</b>");
  await key("Return");
  await until("the open project", () => !$("#workspace").hidden);
  report.projectTitle = $("#project-name").textContent;
  step("project");

  // Two pages, one after the other from the same field with Enter.
  await click($("#new-page-title"));
  await type("Welcome");
  await key("Return");
  await until("the first page", () => $$(".outline-page").length === 1);
  await type("Extra");
  await key("Return");
  await until("the second page", () => $$(".outline-page").length === 2);
  report.pages = $$(".outline-page .page-title").map((b) => b.textContent);
  await click($$(".outline-page .page-title")[0]);
  await until("the first page shown", () => $("#page-title")?.textContent === "Welcome");
  step("pages");

  // One block of each component, each filled in through its form.
  await add("lm-accordion");
  await fillIn(field("Heading"), "Getting started");
  await fillIn(field("Text"), "Read this first");
  await click($("#inspector [data-action=add-items]"));
  await until("the second section", () => $$("#inspector fieldset.item").length === 2);
  await fillIn(field("Heading", $("#inspector"), 1), "Next steps");
  await fillIn(field("Text", $("#inspector"), 1), "Then this");
  await saved();
  await shot("inspector-accordion.png");

  await add("lm-tabs");
  await fillIn(field("Tab name"), "Overview");
  await fillIn(field("Content"), "All about it");

  await add("lm-callout");
  // A select is worked from the keyboard: its pop-up list is the desktop's, not the page's.
  await fillIn(field("Text"), "Mind the gap");
  await key("shift+Tab");
  await until("the kind focused", () => document.activeElement === field("Kind"));
  await key("Down");
  await until("the kind chosen", () => field("Kind").value === "warning");
  await saved();
  report.calloutKind = field("Kind").selectedOptions[0].textContent;

  await add("lm-question");
  await fillIn(field("Question"), "Which colour marks exits?");
  await fillIn(field("Answer 1"), "Red");
  await fillIn(field("Answer 2"), "Green");
  await click($("#inspector [data-correct='1']"));
  await saved();
  await shot("inspector-question.png");

  await add("lm-rating");
  await fillIn(field("Stars shown"), "4");
  await fillIn(field("Out of"), "5");

  await add("lm-progress");
  await fillIn(field("Value"), "30");

  await add("lm-reveal");
  await fillIn(field("Button text"), "Show answer");
  await fillIn(field("Hidden text"), "Green");

  await add("lm-timeline");
  await fillIn(field("Date"), "2026");
  await fillIn(field("Title"), "Launch");

  await add("lm-cards");
  await fillIn(field("Front"), "Exit");
  await fillIn(field("Back"), "Green sign");

  // The picture comes through the picker, imported from a file there.
  await add("lm-image-block");
  await click($("#inspector [data-action=choose-picture]"));
  await until("the picker", () => $("#picker").open && $("#picker-status").textContent !== "");
  await audit("picker");
  post("dialog:dot.png");
  await click($("label[for=picker-file]"));
  await until("the chosen picture", () => !$("#picker").open && $("#inspector .picture-preview img"));
  await fillIn(field("Alternative text"), "A green dot");
  await fillIn(field("Caption"), "The sign");
  await saved();
  await click($("#inspector [data-action=choose-picture]"));
  await until("the picker with the picture", () => $("#picker-grid .pick img"));
  await shot("picker.png");
  await key("Escape");
  await until("the picker closed", () => !$("#picker").open);
  await shot("inspector-image.png");

  await add("lm-divider");
  await fillIn(field("Label"), "End");
  await saved();
  report.cardNames = cards().map((c) => c.querySelector(".card-head .name").textContent);
  report.previews = Object.fromEntries(cards().map((c) => [c.querySelector(".card-head .name").textContent, c.querySelector(".preview").textContent]));
  report.imageShown = Boolean(cardOf("Image").querySelector(".preview img"));
  report.outlineBlocks = $$(".outline-page.selected .outline-block").map((b) => b.textContent);
  await shot("workspace.png");
  await audit("workspace");
  step("components");

  // An edit left unsaved is saved when the author selects another block at once.
  await selectCard("Callout");
  await click(field("Text"));
  await key("End");
  await type(" now");
  // The page has the keys (the web view may still be handing them over when the probe
  // answers, and a click can overtake them); their autosave is still 700 ms away.
  await typed(field("Text"), " now");
  await selectCard("Question");
  report.switchedState = $("[data-save-state]").textContent;
  await saved();
  report.calloutAfterSwitch = (await storedBlocks()).Welcome.find((b) => b.componentKey === "lm-callout").props;
  await audit("inspector");
  step("unsaved edit");

  // The divider is dragged onto the page “Extra” in the outline; undone, redone.
  const dividerId = cardOf("Divider").dataset.blockId;
  const pageOf = async (id) => Object.entries(await storedBlocks()).find(([, blocks]) => blocks.some((b) => b.id === id))?.[0];
  await drive.drag(cardOf("Divider").querySelector(".card-head"), $$(".outline-page")[1].querySelector(".row"));
  await until("the moved divider", () => !cardOf("Divider"));
  report.dragged = await pageOf(dividerId);
  await key("ctrl+z");
  await until("the undone move", () => cardOf("Divider"));
  report.undone = await pageOf(dividerId);
  await key("ctrl+shift+z");
  await until("the redone move", () => !cardOf("Divider"));
  report.redone = await pageOf(dividerId);
  step("drag, undo, redo");

  // Drag within the page: the question goes to the top.
  await drive.drag(cardOf("Question").querySelector(".card-head"), cards()[0], "top");
  await until("the question on top", () => cards()[0].querySelector(".name").textContent === "Question");
  report.orderAfterDrag = cards().map((c) => c.querySelector(".card-head .name").textContent);

  // With the keyboard: the focused card moves down one place with Alt+Down.
  await selectCard("Question");
  await until("the card focused", () => document.activeElement === cardOf("Question"));
  await key("alt+Down");
  await until("the question second", () => cards()[1]?.querySelector(".name").textContent === "Question");
  report.orderAfterKeys = (await storedBlocks()).Welcome.filter((b) => !b.parentId).sort((a, b) => a.position - b.position)
    .slice(0, 2).map((b) => b.componentKey);

  // A callout goes inside the accordion's second section, chosen by its words.
  await selectCard("Accordion");
  await click($$("#inspector .add-inside label")[0]);
  await key("Down");
  report.slotChosen = field("Into").selectedOptions[0].textContent;
  await click($$("#inspector .add-inside label")[1]);
  await key("Down");
  await key("Down");
  await click($("#inspector [data-action=add-inside]"));
  await until("the callout inside", () => $$("#page-view .slot-area .card").length === 1);
  const accordion = (await storedBlocks()).Welcome.find((b) => b.componentKey === "lm-accordion");
  const inner = (await storedBlocks()).Welcome.find((b) => b.parentId === accordion.id);
  report.inside = inner && { key: inner.componentKey, slot: inner.slot, shownIn: $("#page-view .slot-area .card").closest(".slot-area").querySelector(".slot-name").textContent };
  // The sections change places: the callout stays with its section.
  await selectCard("Accordion");
  await click($("#inspector [aria-label='Move Section 2 up']"));
  await saved();
  await until("the callout in the first section", () => $("#page-view .slot-area .card")?.closest(".slot-area").querySelector(".slot-name").textContent === "Section 1: Next steps");
  report.insideAfterReorder = (await storedBlocks()).Welcome.find((b) => b.parentId === accordion.id)?.slot;
  step("drag within the page");

  // A tracking script with a syntax error: the build warns before it starts.
  await selectCard("Callout");
  await click($("#inspector details.advanced summary"));
  await fillIn(field("Tracking script"), "emit(");
  await saved();
  await click($("[data-view=build]"));
  await click($("#build-h5p"));
  await until("the findings warning", () => $("#findings-dialog").open);
  report.warning = $("#findings-dialog .summary").textContent;
  report.warningItems = $$("#findings-dialog li").map((li) => li.textContent);
  await shot("build-warning.png");
  await audit("build-warning");
  await click($("#findings-dialog [data-action=build-anyway]"));
  report.h5pOutput = await until("the H5P package", () => $("#build-output")?.textContent);

  // SCORM with the author's options, past the warning again.
  await click(field("Pass mark", $("#view-build")));
  await type("80");
  await key("shift+Tab");
  await until("the version focused", () => document.activeElement === $("#scorm-options").elements.version);
  await key("Down");
  report.scormVersion = $("#scorm-options").elements.version.value;
  await click($("#build-scorm"));
  await until("the second warning", () => $("#findings-dialog").open);
  await click($("#findings-dialog [data-action=build-anyway]"));
  report.scormOutput = await until("the SCORM archive", () => $("#build-output")?.textContent !== report.h5pOutput && $("#build-output")?.textContent);
  await shot("build.png");
  await audit("build");
  // The exports folder cannot be opened from the window; a copy saved where the author
  // chooses can, and the outcome offers to save one.
  post("dialog:copy.zip");
  await click($("[data-action=save-copy]"));
  await until("the warning for the copy", () => $("#findings-dialog").open);
  await click($("#findings-dialog [data-action=build-anyway]"));
  report.copySaved = await until("the saved copy", () => $("[data-action=reveal]") && $("#build-output")?.textContent);
  report.formatOfCopy = $("#package-format").value;

  // A build the service refuses: only this attempt's outcome is shown.
  await click($("#build-h5p"));
  await until("the third warning", () => $("#findings-dialog").open);
  await click($("#findings-dialog [data-action=build-anyway]"));
  report.failedBuild = await until("the failed build", () => $("#build-result .error")?.textContent);
  report.staleOutputShown = Boolean($("#build-output")) || Boolean($("[data-action=reveal]"));

  // The warning's link leads to the block, with the field of the finding focused; no build starts.
  await click($("#build-h5p"));
  await until("the fourth warning", () => $("#findings-dialog").open);
  await click($("#findings-dialog [data-go-block]"));
  await until("the block of the finding", () => !$("#view-course").hidden && document.activeElement?.dataset.setting === "xapiOverride");
  report.findingFocus = `${$("#inspector .pane-title").textContent} / ${document.activeElement.value}`;
  step("build");

  // Saved as an archive, deleted, and opened again.
  await click($("[data-view=files]"));
  post("dialog:course.tessel5p");
  await click($("#save-archive"));
  report.archiveSaved = await until("the saved archive", () => messages().find((t) => t.startsWith("Saved the archive")));
  await click($("#close-project"));
  await until("the start screen", () => !$("#start").hidden && $("#projects li"));
  await click($("#projects [data-action=delete-project]"));
  await until("the confirmation", () => $("#confirm").open);
  await click($("#confirm [value=yes]"));
  await until("the deleted project", () => $("#projects li") === null && $("#projects-status").textContent.startsWith("No courses"));
  post("dialog:course.tessel5p");
  await click($("#open-archive"));
  await until("the reopened project", () => !$("#workspace").hidden && cards().length > 0);
  report.reopenedTitle = $("#project-name").textContent;
  report.reopenedCards = cards().length;
  step("archive");

  // At the minimum size every control of every view can be reached.
  await drive.size(1024, 680);
  await until("the smaller window", () => innerWidth === 1024);
  // The author dismisses the notes in the corner first: they lie over the controls below.
  const dismissNotes = async () => { for (const dismiss of $$("#messages button")) await click(dismiss); };
  await dismissNotes();
  const unreachable = [];
  const reach = async (view) => {
    await dismissNotes();
    const controls = $$("button, input, select, textarea, summary, a[href]").filter((c) =>
      c.closest("dialog, #messages") === null && c.offsetParent !== null && !c.closest("[hidden]"));
    for (const control of controls) {
      const target = control.classList.contains("visually-hidden") ? document.querySelector(`label[for="${control.id}"]`) : control;
      if (!target) continue;
      try {
        await drive.pointAt(target);
      } catch (error) {
        unreachable.push(`${view}: ${error.message}`);
      }
    }
  };
  await click($$(".outline-page .page-title")[0]);
  await selectCard("Question");
  for (const summary of $$("#inspector details:not([open]) summary")) await click(summary);
  await reach("course");
  await shot("small-workspace.png");
  for (const view of ["media", "files", "build"]) {
    await click($(`[data-view=${view}]`));
    await until(`the ${view} view`, () => !$(`#view-${view}`).hidden);
    await sleep(200);
    await reach(view);
    await shot(`small-${view}.png`);
  }
  await click($("[data-view=course]"));
  await click($("#close-project"));
  await until("the start screen again", () => !$("#start").hidden && $("#projects li"));
  await reach("start");
  report.unreachable = unreachable;
  step("minimum size");

  report.errorsShown = $$(".message.error").map((m) => m.textContent);
  report.faults = faults;
  post(report);
  await invoke("plugin:window|close", {});
})().catch(async (error) => {
  window.webkit.messageHandlers.lumoraProbe.postMessage("shot:failure.png");
  await new Promise((resolve) => setTimeout(resolve, 300));
  window.webkit.messageHandlers.lumoraProbe.postMessage(JSON.stringify({ driverFailed: `${error} ${error && error.stack}`, faults: window.__lumoraDrive?.faults }));
  window.__LUMORA__.core.invoke("plugin:window|close", {});
});
