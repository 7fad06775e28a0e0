// Drives the authoring front end as an author would, through its own controls, and reports
// what the page showed after each step as one JSON object. Dialog answers and screenshots
// are asked of lumora-frontend-probe.
(async function () {
  if (window.__lumoraDriven) return;
  window.__lumoraDriven = true;
  const { post, faults, $, $$, sleep } = window.__lumoraDrive;  // drive_prelude.js
  const report = { steps: [] };
  // Polls until `probe` answers something truthy; generous, for a loaded machine.
  const until = async (what, probe, seconds = 30) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(50)) {
      const value = probe();
      if (value) return value;
    }
    throw new Error(`timed out waiting for ${what}; messages: ${$$(".message").map((m) => m.textContent).join(" | ")}; faults: ${faults.join(" | ")}; editor: ${$("#block-editor").outerHTML.replace(/<option[^]*?<\/option>/g, "").slice(0, 1500)}; selected: ${$$(".block.selected").length}`);
  };
  const step = (name) => report.steps.push(name);
  const typeInto = (field, text) => { field.value = text; field.dispatchEvent(new Event("input", { bubbles: true })); };
  const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const shot = async (name) => { await frames(); post(`shot:${name}`); };
  const blockKeys = () => $$("#course-tree .block .title small:first-of-type").map((n) => n.textContent);
  const errors = () => $$(".message.error").map((m) => m.textContent);

  await until("the project list", () => $("#projects-status").textContent !== "Loading projects…");
  report.systemShown = await until("the system information", () => $("#system dd")?.textContent);

  // A project, opened at once.
  typeInto($("#new-project [name=name]"), "Onboarding <b>course</b>");
  $("#new-project").requestSubmit();
  await until("the open project", () => !$("#workspace").hidden && $("#project-title").textContent);
  report.projectTitle = $("#project-title").textContent;
  report.projectListed = await until("the listed project", () => $("#projects li.current .name")?.textContent);
  step("project");

  // A page with two blocks.
  typeInto($("#new-page [name=title]"), "Welcome");
  $("#new-page").requestSubmit();
  await until("the page", () => $(".page h3"));
  report.pageTitle = $(".page h3").textContent;
  for (const key of ["lm-callout", "lm-question"]) {
    const count = blockKeys().length;
    const form = $(".page > .add-block");
    form.elements.component.value = key;
    form.requestSubmit();
    await until(`the ${key} block`, () => blockKeys().length === count + 1);
  }
  report.blocksAdded = blockKeys();
  step("blocks");

  // The second block moves up.
  $$("#course-tree .block")[1].querySelector("[data-action=move-up]").click();
  await until("the new order", () => blockKeys()[0] === "lm-question");
  report.blocksReordered = blockKeys();
  step("reorder");

  // The callout's props: broken JSON is caught while typing, then a value its schema refuses is saved.
  $$("#course-tree .block").find((b) => b.textContent.includes("lm-callout")).querySelector("[data-action=select-block]").click();
  const props = await until("the block editor", () => $("#block-form [name=props]"));
  typeInto(props, "{\"type\": ");
  report.brokenFeedback = props.parentElement.querySelector(".feedback").textContent;
  report.saveDisabledWhileBroken = $("[data-action=save-block]").disabled;
  typeInto(props, JSON.stringify({ type: "shout", body: "Hello" }));
  report.fixedFeedback = props.parentElement.querySelector(".feedback").textContent;
  $("[data-action=save-block]").click();
  await until("the saved props", () => $("#block-form [name=props]")?.value.includes("shout") && $("#block-form [name=props]") !== props);
  $("#verify").click();
  await until("the verification", () => $("#verify-status").textContent.includes("findings"));
  report.verifyStatus = $("#verify-status").textContent;
  report.badges = $$("#course-tree .block .badge").map((b) => b.textContent);
  report.editorFindings = $$("#block-editor .findings li").map((li) => li.textContent);
  await shot("course.png");
  step("verify");

  // An image, imported through the file field as a dropped file would be.
  $("[data-tab=media]").click();
  const png = Uint8Array.from(atob("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="), (c) => c.charCodeAt(0));
  const files = new DataTransfer();
  files.items.add(new File([png], "dot.png", { type: "image/png" }));
  const input = $("#media-file");
  input.files = files.files;
  input.dispatchEvent(new Event("change"));
  await until("the imported image", () => $("#media-list li.media img"));
  report.mediaShown = $$("#media-list li.media strong").map((n) => n.textContent);
  report.thumbnailSource = $("#media-list li.media img").getAttribute("src").slice(0, 22);
  report.mediaLinked = $("#media-list li.media").textContent.includes("in this project");
  await shot("media.png");
  step("media");

  // A reference to it goes into the question's props.
  $("[data-tab=course]").click();
  $$("#course-tree .block").find((b) => b.textContent.includes("lm-question")).querySelector("[data-action=select-block]").click();
  await until("the question's editor", () => $("#block-form h3")?.textContent.startsWith("Question"));
  const questionProps = $("#block-form [name=props]");
  typeInto(questionProps, "{\"question\": \"Which?\", \"options\": [], \"correctIndex\": 0, \"image\": }");
  questionProps.setSelectionRange(questionProps.value.length - 1, questionProps.value.length - 1);
  $("[data-action=insert-media]").click();
  report.propsWithMedia = JSON.parse($("#block-form [name=props]").value).image;
  $("[data-action=save-block]").click();
  await until("the saved reference", () => $("#block-form [name=props]") !== questionProps);
  step("media reference");

  // Saved as an archive, deleted, and opened again.
  $("[data-tab=files]").click();
  post("dialog:course.tessel5p");
  $("#save-archive").click();
  report.archiveSaved = await until("the saved archive", () => $$(".message").map((m) => m.textContent).find((t) => t.startsWith("Saved the archive")));
  $("#projects li [data-action=delete-project]").click();
  await until("the confirmation", () => $("#confirm").open);
  $("#confirm [value=yes]").click();
  await until("the deleted project", () => $("#workspace").hidden && $("#projects-status").textContent === "No projects yet.");
  post("dialog:course.tessel5p");
  $("#open-archive").click();
  await until("the reopened project", () => !$("#workspace").hidden && blockKeys().length === 2);
  report.reopenedTitle = $("#project-title").textContent;
  report.reopenedBlocks = blockKeys();
  step("archive");

  // Builds against the compilation service.
  $("[data-tab=build]").click();
  $("#build-h5p").click();
  report.h5pOutput = await until("the H5P package", () => $("#build-output")?.textContent);
  $("#build-result").replaceChildren();
  const options = $("#scorm-options").elements;
  options.version.value = "2004";
  options.masteryScore.value = "80";
  $("#build-scorm").click();
  report.scormOutput = await until("the SCORM archive", () => $("#build-output")?.textContent);
  await shot("build.png");
  step("build");

  report.errorsShown = errors();
  report.faults = faults;
  post(report);
  await window.__LUMORA__.core.invoke("plugin:window|close", {});
})().catch((error) => {
  window.webkit.messageHandlers.lumoraProbe.postMessage(JSON.stringify({ driverFailed: `${error} ${error && error.stack}` }));
  window.__LUMORA__.core.invoke("plugin:window|close", {});
});
