// Tests step-through pages in headless Chromium, each against the record it
// was made from. At a laptop's width (1280 px) and a phone's (400 px) it
// steps through every row, with the → key at one width and the Next button
// at the other, and checks at each step that the highlighted source line,
// the marked transcript row and the objects drawn are the record's; that
// nothing scrolls sideways and no text is under 12 px; that the page logs
// no error and fetches nothing. It also checks the link to one row, the
// predict mode, the keyboard alone, where an experiment departs from its
// baseline, and runs axe-core. Writes screenshots of the first, middle and
// last steps and of predict mode, or with --every-step of every step.
//
//   npm ci --prefix learn/browser
//   node learn/page/page_test.cjs [--every-step] SCREENSHOT_FOLDER PAGE.html=RECORD.json[=BASELINE.json] ...
//   node learn/page/page_test.cjs --picture OUT.png --row N --width PX PAGE.html
//
// Chromium is found on PATH (Debian's package: chromium), or in CHROMIUM.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { createRequire } = require("module");
const { execFileSync } = require("child_process");
const { pathToFileURL } = require("url");

const widths = [1280, 400];
const smallestText = 12;
const seriousImpacts = ["serious", "critical"];

function stop(message) {
  console.error(`page_test.cjs: ${message}`);
  process.exit(2);
}

function browserPackages() {
  try {
    const fromBrowser = createRequire(path.join(__dirname, "..", "browser", "package.json"));
    return { chromium: fromBrowser("playwright-core").chromium, axe: fromBrowser.resolve("axe-core/axe.min.js") };
  } catch (error) {
    return stop("playwright-core or axe-core is missing: run `npm ci --prefix learn/browser`");
  }
}

function browserPath() {
  if (process.env.CHROMIUM) {
    if (!fs.existsSync(process.env.CHROMIUM)) stop(`CHROMIUM names ${process.env.CHROMIUM}, which does not exist`);
    return process.env.CHROMIUM;
  }
  try {
    return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
  } catch (error) {
    return stop("Chromium is not installed (Debian: apt-get install chromium), or set CHROMIUM to it");
  }
}

async function launch() {
  const { chromium } = browserPackages();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "page-test-"));
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: browserPath(), headless: true, args, viewport: { width: widths[0], height: 900 },
  });
  return { context, close: async () => { await context.close(); fs.rmSync(profile, { recursive: true, force: true }); } };
}

function readJson(file) {
  try {
    return JSON.parse(fs.readFileSync(file, "utf8"));
  } catch (error) {
    return stop(`cannot read the record ${file} (${error.message})`);
  }
}

// -- what the record says each step shows ------------------------------------

function expectedObjects(record, row) {
  const alive = new Set(row.alive);
  const parts = new Map();
  for (const object of record.objects) {
    if (object.whole !== null && object.whole !== undefined) {
      parts.set(object.whole, [...(parts.get(object.whole) || []), object]);
    }
  }
  const drawn = new Map();
  const visit = (object) => {
    const inner = (parts.get(object.id) || []).map(visit).some(Boolean);
    if (!alive.has(object.id) && !inner) return false;
    const dead = object.died !== null && object.died !== undefined && object.died <= row.row;
    drawn.set(object.id, {
      id: object.id,
      state: alive.has(object.id) ? "alive" : dead ? "dying" : "building",
      moved: object.moved_from_at !== null && object.moved_from_at !== undefined && object.moved_from_at <= row.row,
      storage: `${object.storage.kind}:${object.storage.function || ""}`,
      whole: object.whole ?? null,
      current: row.object === object.id,
      source: row.moved_from === object.id,
    });
    return true;
  };
  record.objects.filter((object) => object.whole === null || object.whole === undefined).forEach(visit);
  return [...drawn.values()].sort((a, b) => a.id - b.id);
}

// -- what the page shows -----------------------------------------------------

function readStep() {
  const source = document.getElementById("source");
  const all = (selector) => [...document.querySelectorAll(selector)];
  return {
    file: source.dataset.file,
    lines: all("#source [data-highlighted]").map((line) => Number(line.dataset.line)),
    marked: all("#transcript [aria-current='step']").map((item) => ({
      row: Number(item.dataset.row), text: item.querySelector(".text").textContent,
    })),
    objects: all("[data-object-id]").map((node) => {
      const whole = node.parentElement.closest("[data-object-id]");
      return {
        id: Number(node.dataset.objectId),
        state: node.dataset.state,
        moved: node.dataset.moved === "true",
        storage: node.closest("[data-storage]").dataset.storage,
        whole: whole ? Number(whole.dataset.objectId) : null,
        current: node.dataset.current === "true",
        source: node.dataset.source === "true",
      };
    }).sort((a, b) => a.id - b.id),
    hash: location.hash,
    running: document.getElementById("running").textContent,
    why: document.getElementById("why").textContent,
    visibleAhead: all("#transcript li.ahead").filter((item) => item.getClientRects().length > 0).length,
  };
}

// Text under 12 px, and anything that scrolls sideways or sticks out of the window.
function readLayout() {
  const problems = [];
  const name = (node) => node.id ? `#${node.id}` : `${node.tagName.toLowerCase()}.${[...node.classList].join(".")}`;
  const root = document.scrollingElement;
  if (root.scrollWidth > window.innerWidth) problems.push(`the page is ${root.scrollWidth} px wide in a ${window.innerWidth} px window`);
  for (const node of document.body.querySelectorAll("*")) {
    if (node.getClientRects().length === 0 || node.closest(".sr-only")) continue;
    const style = getComputedStyle(node);
    if (style.overflowX !== "visible" && node.scrollWidth > node.clientWidth + 1) {
      problems.push(`${name(node)} is ${node.scrollWidth} px wide inside ${node.clientWidth} px`);
    }
    const text = [...node.childNodes].some((child) => child.nodeType === Node.TEXT_NODE && child.textContent.trim());
    if (!text) continue;
    if (parseFloat(style.fontSize) < 12) problems.push(`${name(node)} has text of ${style.fontSize}`);
    if (node.getBoundingClientRect().right > window.innerWidth + 0.5) problems.push(`${name(node)} reaches past the window's right edge`);
  }
  return [...new Set(problems)];
}

function readTranscript() {
  return [...document.querySelectorAll("#transcript li")].map((item) => ({
    ghost: item.classList.contains("ghost"),
    added: item.dataset.departure === "added",
    otherObject: item.dataset.departure === "object",
    text: item.querySelector(".text").textContent,
  }));
}

// -- checks --------------------------------------------------------------------

function same(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

function compareStep(seen, record, row, fail) {
  if (seen.file !== row.file) fail(`shows the source of ${seen.file}, not ${row.file}`);
  if (!same(seen.lines, [row.line])) fail(`highlights line(s) ${seen.lines.join(", ") || "none"}, not ${row.line}`);
  if (!same(seen.marked, [{ row: row.row, text: row.text }])) {
    fail(`marks ${JSON.stringify(seen.marked)} in the transcript, not row ${row.row} ${JSON.stringify(row.text)}`);
  }
  const expected = new Map(expectedObjects(record, row).map((object) => [object.id, object]));
  const shown = new Map(seen.objects.map((object) => [object.id, object]));
  for (const id of new Set([...expected.keys(), ...shown.keys()])) {
    const [want, got] = [expected.get(id), shown.get(id)];
    if (!got) fail(`does not draw object ${id}, ${JSON.stringify(want)}`);
    else if (!want) fail(`draws object ${id}, which the record has not alive`);
    else {
      const wrong = Object.keys(want).filter((key) => !same(want[key], got[key]));
      if (wrong.length) fail(`draws object ${id} with ${wrong.map((key) => `${key} ${JSON.stringify(got[key])}, not ${JSON.stringify(want[key])}`).join("; ")}`);
    }
  }
  if (shown.size !== seen.objects.length) fail("draws an object twice");
  if (seen.hash !== `#row-${row.row}`) fail(`has ${seen.hash || "no row"} in its address, not #row-${row.row}`);
  if (row.running && !seen.running.includes(row.running)) fail(`names ${JSON.stringify(seen.running)}, not ${row.running} running`);
  if (seen.why !== (row.why || "").replace(/`/g, "")) fail(`gives the reason ${JSON.stringify(seen.why)}`);
}

// The experiment's rows with the baseline's missing ones between them: the
// unmarked and struck-through rows must read as the baseline's transcript,
// and the page must mark nothing where the two runs agree.
function compareDepartures(items, record, baseline, fail) {
  const runTexts = record.rows.map((row) => row.text);
  const baseTexts = baseline.rows.map((row) => row.text);
  const shownRun = items.filter((item) => !item.ghost).map((item) => item.text);
  const shownBase = items.filter((item) => !item.added).map((item) => item.text);
  if (!same(shownRun, runTexts)) fail("its transcript's rows are not the experiment's");
  if (!same(shownBase, baseTexts)) fail(`its unmarked and struck-through rows do not read as ${baseline.program}'s transcript`);
  const marks = items.filter((item) => item.ghost || item.added).length;
  if (same(runTexts, baseTexts) !== (marks === 0)) fail(`marks ${marks} departures where the transcripts ${same(runTexts, baseTexts) ? "agree" : "differ"}`);
  if (same(runTexts, baseTexts)) {
    // Row by row, then: a row is marked where its operation's object has another name.
    const name = (run, row) => (run.objects.find((object) => object.id === row.object) || {}).name ?? null;
    const other = record.rows.map((row, i) => name(record, row) !== name(baseline, baseline.rows[i]));
    const shown = items.filter((item) => !item.ghost).map((item) => item.otherObject);
    if (!same(shown, other)) fail(`marks rows ${shown.flatMap((m, i) => m ? [record.rows[i].row] : []).join(", ") || "none"} as written for another object, not ${other.flatMap((m, i) => m ? [record.rows[i].row] : []).join(", ") || "none"}`);
  }
}

async function axeCheck(page, axePath, fail, where) {
  if (!(await page.evaluate(() => Boolean(window.axe)))) await page.addScriptTag({ path: axePath });
  const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"] })).violations
    .map((v) => ({ id: v.id, impact: v.impact, targets: v.nodes.slice(0, 3).map((n) => n.target.join(" ")) })));
  for (const v of violations.filter((violation) => seriousImpacts.includes(violation.impact))) {
    fail(`axe, ${where}: ${v.impact} ${v.id} at ${v.targets.join("; ")}`);
  }
}

async function predictCheck(page, rows, fail) {
  if (rows.length < 4) return;
  const current = async () => {
    const hash = await page.evaluate(() => location.hash);
    return rows.findIndex((row) => `#row-${row.row}` === hash);
  };
  const view = () => page.evaluate(() => ({
    asking: !document.getElementById("question").hidden,
    focused: Boolean(document.activeElement && document.activeElement.closest("#choices")),
    feedback: document.getElementById("feedback").textContent,
    visibleAhead: [...document.querySelectorAll("#transcript li.ahead, #end")].filter((item) => item.getClientRects().length).length,
  }));
  await page.click("#first");
  await page.click("#predict");
  for (const right of [true, false]) {
    const before = await current();
    await page.keyboard.press("ArrowRight");
    const asked = await view();
    if (!asked.asking || (await current()) !== before) fail("it does not ask before showing the next row");
    if (!asked.focused) fail("its question does not take the focus");
    if (asked.visibleAhead) fail(`it shows ${asked.visibleAhead} rows ahead`);
    const next = rows[before + 1];
    const label = next.text.trim() || "(an empty row)";
    const buttons = page.locator("#choices button");
    const texts = await buttons.allTextContents();
    const pick = right ? texts.indexOf(label) : texts.findIndex((text) => text !== label);
    if (pick < 0) return fail(`it offers no choice ${JSON.stringify(label)}`);
    await buttons.nth(pick).click();
    const answered = await view();
    const verdict = right ? "Right" : "Not this time";
    if ((await current()) !== before + 1 || !answered.feedback.startsWith(verdict)) {
      fail(`answered ${right ? "rightly" : "wrongly"}, it shows row ${rows[await current()]?.row} saying ${JSON.stringify(answered.feedback)}`);
    }
    if (answered.visibleAhead) fail(`after an answer it shows ${answered.visibleAhead} rows ahead`);
  }
  const before = await current();
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Escape");
  if ((await view()).asking || (await current()) !== before) fail("Escape does not close its question");
  await page.click("#predict");
  return undefined;
}

// Tab reaches every control, and the focused one shows it.
async function keyboardCheck(page, fail) {
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  const reached = new Set();
  for (let i = 0; i < 12; i += 1) {
    await page.keyboard.press("Tab");
    const focus = await page.evaluate(() => {
      const node = document.activeElement;
      const style = getComputedStyle(node);
      return { id: node.id, outline: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2 };
    });
    if (focus.id) reached.add(focus.id);
    if (focus.id && !focus.outline) fail(`#${focus.id} shows no focus outline`);
  }
  for (const id of ["first", "previous", "next", "last", "predict", "source"]) {
    if (!reached.has(id)) fail(`the keyboard never reaches #${id}`);
  }
}

async function testPage(context, tested, axePath, shots, everyStep) {
  const record = readJson(tested.record);
  const baseline = tested.baseline ? readJson(tested.baseline) : null;
  const name = path.basename(tested.page, ".html");
  const rows = record.rows;
  const failures = [];
  for (const width of widths) {
    const page = await context.newPage();
    await page.setViewportSize({ width, height: 900 });
    const errors = [];
    page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
    page.on("pageerror", (error) => errors.push(error.message));
    await page.route("**/*", (route) => {
      const url = route.request().url();
      if (url.startsWith("file:") || url.startsWith("data:")) return route.continue();
      errors.push(`fetched ${url}`);
      return route.abort();
    });
    let where = "";
    const fail = (message) => failures.push(`${name} at ${width} px${where}: ${message}`);
    const url = pathToFileURL(path.resolve(tested.page)).href;
    await page.goto(url);
    const folder = path.join(shots, name);
    fs.mkdirSync(folder, { recursive: true });
    for (const [i, row] of rows.entries()) {
      where = `, row ${row.row}`;
      if (i > 0) {
        if (width === widths[0]) await page.keyboard.press("ArrowRight");
        else await page.click("#next");
      }
      compareStep(await page.evaluate(readStep), record, row, fail);
      for (const problem of await page.evaluate(readLayout)) fail(problem);
      const telling = [0, Math.floor(rows.length / 2), rows.length - 1].includes(i);
      if (telling) await axeCheck(page, axePath, fail, "stepping");
      if (telling || everyStep) await page.screenshot({ path: path.join(folder, `${width}-row-${String(row.row).padStart(2, "0")}.png`), fullPage: true });
    }
    where = "";
    if (baseline) compareDepartures(await page.evaluate(readTranscript), record, baseline, fail);
    if (record.about && !(await page.textContent("#about")).includes(record.about.replace(/`/g, ""))) {
      fail("does not say what the experiment is about");
    }
    await page.keyboard.press("ArrowLeft");
    const back = await page.evaluate(() => location.hash);
    if (rows.length > 1 && back !== `#row-${rows[rows.length - 2].row}`) fail(`← from the last row goes to ${back}`);
    // A link to one row opens the page there.
    const middle = rows[Math.floor(rows.length / 2)];
    await page.goto("about:blank");
    await page.goto(`${url}#row-${middle.row}`);
    where = `, opened at #row-${middle.row}`;
    compareStep(await page.evaluate(readStep), record, middle, fail);
    where = ", predict mode";
    await predictCheck(page, rows, fail);
    await page.click("#first");
    await page.click("#predict");
    await page.keyboard.press("ArrowRight");
    await axeCheck(page, axePath, fail, "asking");
    for (const problem of await page.evaluate(readLayout)) fail(problem);
    await page.screenshot({ path: path.join(folder, `${width}-predict.png`), fullPage: true });
    await page.keyboard.press("Escape");
    await page.click("#predict");
    where = ", keyboard";
    await keyboardCheck(page, fail);
    where = "";
    for (const error of errors) fail(`console: ${error}`);
    await page.close();
  }
  return failures;
}

async function picture(args) {
  const [out, pagePath] = [args[args.indexOf("--picture") + 1], args[args.length - 1]];
  const row = Number(args[args.indexOf("--row") + 1]);
  const width = Number(args[args.indexOf("--width") + 1]);
  if (!out || !pagePath || !row || !width) stop("usage: page_test.cjs --picture OUT.png --row N --width PX PAGE.html");
  const browser = await launch();
  const page = await browser.context.newPage();
  await page.setViewportSize({ width, height: 900 });
  await page.goto(`${pathToFileURL(path.resolve(pagePath)).href}#row-${row}`);
  await page.screenshot({ path: out, fullPage: true });
  await browser.close();
}

async function test(args) {
  const everyStep = args[0] === "--every-step";
  const [shots, ...tested] = everyStep ? args.slice(1) : args;
  if (!shots || tested.length === 0) stop("usage: page_test.cjs [--every-step] SCREENSHOT_FOLDER PAGE.html=RECORD.json[=BASELINE.json] ...");
  const pages = tested.map((argument) => {
    const [page, record, baseline] = argument.split("=");
    if (!page || !record) stop(`${argument}: give PAGE.html=RECORD.json[=BASELINE.json]`);
    for (const file of [page, record, baseline].filter(Boolean)) if (!fs.existsSync(file)) stop(`${file} does not exist`);
    return { page, record, baseline };
  });
  const { axe } = browserPackages();
  const browser = await launch();
  let failed = 0;
  for (const entry of pages) {
    const failures = await testPage(browser.context, entry, axe, shots, everyStep);
    const rows = readJson(entry.record).rows.length;
    for (const failure of failures.slice(0, 20)) console.log(`FAIL ${failure}`);
    if (failures.length > 20) console.log(`FAIL ... and ${failures.length - 20} more`);
    console.log(`${failures.length ? "FAIL" : "ok  "} ${entry.page}: ${rows} rows at ${widths.join(" and ")} px`);
    if (failures.length) failed += 1;
  }
  await browser.close();
  console.log(`pages: ${pages.length - failed} passed, ${failed} failed`);
  console.log(`screenshots in ${shots}`);
  process.exit(failed ? 1 : 0);
}

const args = process.argv.slice(2);
(args.includes("--picture") ? picture(args) : test(args)).catch((error) => {
  console.error(`page_test.cjs: ${error.message}`);
  process.exit(1);
});
