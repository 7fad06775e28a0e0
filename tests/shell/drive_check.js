// The course check as an author meets it: a course whose blocks hold a value of the wrong
// kind, a missing value and empty texts is checked from the Build view; the findings are
// listed in plain words, each leading to its block and field, and the empty blocks are
// listed as not filled in yet. The confirmations to delete start on Cancel.
(async function () {
  if (window.__lumoraDriven) return;
  window.__lumoraDriven = true;
  const { post, faults, $, $$, sleep, click, type, key, shot, until, saved, createCourse } = window.__lumoraDrive; // drive_prelude.js
  const report = {};
  const invoke = (command, args) => window.__LUMORA__.core.invoke(command, args);
  const block = (pageId, componentKey, props) => invoke("create_block", { block: {
    pageId, subsectionId: null, parentId: null, slot: null, componentKey, position: 0, props, progression: {}, animation: {}, xapiOverride: null } });
  const focused = () => document.activeElement?.textContent ?? "";
  const audit = async () => (await window.axe.run(document, { runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"] } }))
    .violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  report.audits = {};

  try {
    await window.__lumoraDrive.size(1024, 680);  // the window's minimum size
    await until("the project list", () => $("#projects-status").textContent !== "Loading courses…");
    // Tab goes round the window, from the last control to the first and back, never to nothing.
    $("#open-archive").focus();
    await key("Tab");
    report.tabAfterLast = focused();
    await key("shift+Tab");
    report.shiftTabFromFirst = focused();
    await createCourse("Checked course", "Only page");
    // Stored as another program (or an older version) might have left them.
    const projectId = (await invoke("list_projects", {}))[0].id;
    const pageId = (await invoke("list_pages", { projectId }))[0].id;
    await block(pageId, "lm-rating", { score: "four" });
    await block(pageId, "lm-callout", { type: "info", body: "" });
    await block(pageId, "lm-question", { question: "", options: ["", ""], correctIndex: 0 });
    await block(pageId, "lm-callout", { type: "tip", body: "Fine as it is" });
    await click($("#close-project"));
    await until("the start screen", () => !$("#start").hidden && $("#projects [data-action=open-project]"));

    // Deleting a course asks first, with the focus on Cancel.
    await click($("#projects [data-action=delete-project]"));
    await until("the confirmation", () => $("#confirm").open);
    report.deleteFocus = focused();
    await key("Escape");
    await until("the confirmation closed", () => !$("#confirm").open);

    await click($("#projects [data-action=open-project]"));
    await until("the cards", () => $$("#page-view .card").length === 4);
    await click($("[data-view=build]"));
    await click($("#verify"));
    await until("the check's list", () => $$("#verify-list li").length > 0);
    await shot("check.png");
    report.audits.check = await audit();
    report.status = $("#verify-status").textContent;
    report.sections = $$("#verify-list h3").map((h) => h.textContent);
    report.problems = $$("#verify-list section:first-child li").map((li) => li.textContent);
    report.incomplete = $$("#verify-list .incomplete li").map((li) => li.textContent);

    // A finding leads to its block, in the course view.
    await click($("#verify-list section:first-child li button"));
    await until("the rating's inspector", () => !$("#view-course").hidden && $("#inspector .pane-title")?.textContent.endsWith("Rating"));
    report.inspectorFindings = $$("#inspector .findings li").map((li) => li.textContent);
    report.focusAfterLink = document.activeElement?.dataset.raw ?? document.activeElement?.dataset.key ?? document.activeElement?.tagName;
    await shot("check-findings.png");
    report.audits.findings = await audit();

    // Deleting a block asks first, with the focus on Cancel; Enter there deletes nothing.
    await click($("#inspector [data-action=delete-block]"));
    await until("the confirmation", () => $("#confirm").open);
    report.deleteBlockFocus = focused();
    await key("Return");
    await until("the confirmation closed", () => !$("#confirm").open);
    await sleep(300);
    report.cardsAfterEnter = $$("#page-view .card").length;
    await shot("check-workspace-small.png");

    // A tab added just now takes a block at once.
    await click($("#page-view .area [data-action=add-block]"));
    await click(await until("the palette", () => $('#page-view .palette:not([hidden]) [data-component="lm-tabs"]')));
    await until("the tabs' form", () => $("#inspector .pane-title")?.textContent.endsWith("Tabs") && $("#inspector [data-action=add-tabs]"));
    await click($("#inspector [data-action=add-tabs]"));
    await until("the second tab", () => $$("#inspector fieldset.item").length === 2);
    // The new tab is filled in next: its name takes the focus.
    report.focusAfterAdd = `${document.activeElement?.closest("fieldset.item")?.querySelector("legend").textContent} ${document.activeElement?.closest(".field")?.querySelector("label").textContent}`;
    const into = () => $$("#inspector .add-inside select")[0];
    report.intoOptions = [...into().options].map((o) => o.textContent);
    await click($$("#inspector .add-inside label")[0]);
    await key("Down");
    await until("the second tab chosen", () => into().value === "tab-2");
    await click($("#inspector [data-action=add-inside]"));
    await until("the block in the second tab", () => $$("#page-view .slot-area").some((a) => a.querySelector(".slot-name").textContent === "Tab 2" && a.querySelector(".card")));
    await saved();
    const stored = await invoke("list_blocks", { pageId });
    report.insideSlot = stored.find((b) => b.parentId)?.slot;

    // A save that fails part-way is saved whole on the next try: moving Tab 2 up takes the
    // block inside it along, and that second write fails once.
    const tabsCard = [...$$("#page-view .area > .cards > .card")].find((c) => c.querySelector(".card-head").textContent.includes("Tabs"));
    await click(tabsCard.querySelector(".card-head"));
    await until("the tabs' form again", () => $("#inspector .pane-title")?.textContent.endsWith("Tabs") && $('#inspector [aria-label="Move Tab 2 up"]'));
    const pageFetch = window.fetch;
    window.fetch = (input, init) => {
      if (String(input).endsWith("/update_block") && JSON.parse(init.body).block.parentId && window.fetch !== pageFetch) {
        window.fetch = pageFetch;
        return Promise.resolve(new Response(JSON.stringify("error returned from database: (code: 10) disk I/O error"),
          { status: 400, headers: { "Content-Type": "application/json" } }));
      }
      return pageFetch(input, init);
    };
    await click($('#inspector [aria-label="Move Tab 2 up"]'));
    report.partSaved = await until("the failed save", () => $("[data-save-state]").textContent.startsWith("Not saved") && $("[data-save-state]").textContent);
    await key("ctrl+s");
    await saved();
    const afterRetry = await invoke("list_blocks", { pageId });
    report.slotAfterRetry = afterRetry.find((b) => b.parentId)?.slot;
    report.tabsAfterRetry = afterRetry.find((b) => b.componentKey === "lm-tabs")?.props.tabs.map((t) => t.label);

    // Ctrl+Z in a field just typed in takes the typing back.
    await click([...$$("#page-view .area > .cards > .card")].find((c) => c.textContent.includes("Fine as it is")).querySelector(".card-head"));
    await until("the callout's form", () => $("#inspector .pane-title")?.textContent.endsWith("Callout"));
    const text = [...$$("#inspector label")].find((l) => l.textContent.startsWith("Text"));
    const area = document.getElementById(text.htmlFor);
    await click(area);
    await key("ctrl+End");
    await type(" now");
    await until("the words typed", () => area.value.endsWith(" now"), 10);
    await key("ctrl+z");
    report.afterCtrlZ = await until("the typing taken back", () => !area.isConnected || !area.value.endsWith(" now") ? (area.isConnected ? area.value : "gone") : null, 10);
    await saved();
    report.storedAfterCtrlZ = (await invoke("list_blocks", { pageId })).find((b) => b.props.type === "tip")?.props.body;

    // A new subsection asks for its name.
    await click($("[data-action=add-subsection]"));
    const nameBox = await until("the name box", () => $(".outline [data-action=rename-form] input"));
    report.suggestedName = nameBox.value;
    await key("ctrl+a");
    await type("Key points");
    await key("Return");
    report.subsectionShown = await until("the new subsection", () => $(".outline .subsection-title")?.textContent);
    // The open block's places follow the course: the subsection is offered, and gone again after Undo.
    const places = () => [...$$("#inspector details.place select")[1].options].map((o) => o.textContent);
    report.placesWithSubsection = await until("the subsection offered", () => places().includes("Subsection: Key points") && places());
    await click($("#undo"));
    report.placesAfterUndo = await until("the subsection gone", () => !$(".outline .subsection-title") && places());
  } catch (error) {
    report.driverFailed = `${error} ${error.stack}`;
  }
  report.faults = faults;
  report.errorsShown = $$(".message.error").map((m) => m.textContent);
  post(JSON.stringify(report));
  await invoke("plugin:window|close", {});
})();
