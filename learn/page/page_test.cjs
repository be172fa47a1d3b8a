// Tests step-through pages in headless Chromium, each against the record it
// was made from. At a laptop's width (1280 px) and a phone's (400 px) it
// steps through every row, with the → key at one width and the Next button
// at the other, and checks at each step what a learner sees: the row's
// source line and the line of the operation that runs, the transcript's row,
// every object in its storage with the words of its badges, what the row
// destroyed or left unfinished, the exception it throws, unwinds or catches,
// where an experiment departs and what it changes (its lines and how it is
// built), how the run ended and whether it was stopped; and that
// nothing scrolls sideways, no text is under 12 px, a row as wide as the
// program's title takes one line, the page logs no error and fetches
// nothing. It also checks the link to one row, Home and End, a click on a
// transcript row, an address that names no row of the run, the predict mode,
// the keyboard alone, and runs axe-core. It writes screenshots of the first,
// middle and last steps, of the steps its fixtures' tables name, and of
// predict mode, or with --every-step of every step.
//
//   npm ci --prefix learn/browser
//   node learn/page/page_test.cjs --fixtures FOLDER
//       makes the pages of learn/tests/testdata's records in FOLDER (with
//       python3, or PYTHON) and tests them, with the tables below
//   node learn/page/page_test.cjs [--every-step] [--rows-only] FOLDER PAGE.html=RECORD.json[=BASELINE.json] ...
//       tests those pages; with --rows-only, only what each step shows and
//       the layout, leaving the link, predict mode, keyboard and axe-core to
//       the fixtures' pages
//   node learn/page/page_test.cjs --picture OUT.png --row N --width PX --scale S --from SELECTOR --to SELECTOR PAGE.html
//       a picture of PAGE.html at row N, from the top of the first element
//       to the bottom of the second; prints {"smallest": the size of its
//       smallest text in CSS px}
//
// Run from the project's root. Chromium is found on PATH (Debian's package:
// chromium), or in CHROMIUM.
"use strict";
const { launch, BrowserError } = require("../browser/chromium.cjs");
const fs = require("fs");
const path = require("path");
const { createRequire } = require("module");
const { execFileSync } = require("child_process");
const { pathToFileURL } = require("url");

const ROOT = path.resolve(__dirname, "..", "..");
const widths = [1280, 400];
const smallestText = 12;
// The program's title and its underline are 46 columns: at either width a
// row that wide must take one line.
const oneLineColumns = 46;
const seriousImpacts = ["serious", "critical"];

function stop(message) {
  console.error(`page_test.cjs: ${message}`);
  process.exit(2);
}

function browserPackages() {
  try {
    const fromBrowser = createRequire(path.join(ROOT, "learn", "browser", "package.json"));
    return { chromium: fromBrowser("playwright-core").chromium, axe: fromBrowser.resolve("axe-core/axe.min.js") };
  } catch {
    return stop("playwright-core or axe-core is missing: run `npm ci --prefix learn/browser`");
  }
}

// Chromium, found and launched as every script of the project does; a
// failure to start it ends the test with its one-line message. Nothing it is
// asked has a deadline of the wall clock: the test waits for a page loaded
// or a picture taken, however loaded the machine is, and a state that never
// comes is a fault that the test runner's own time limit ends.
async function launchChromium(contextOptions) {
  let browser;
  try {
    browser = await launch({ ...contextOptions, timeout: 0 });
  } catch (error) {
    if (error instanceof BrowserError) return stop(error.message);
    throw error;
  }
  browser.context.setDefaultTimeout(0);
  browser.context.setDefaultNavigationTimeout(0);
  return browser;
}

// Clicks `selector` where a learner would, at its middle, once it is scrolled
// into the window: the page runs no timer and no animation, so what is there
// now is what the click meets, and nothing is waited for. Fails, and clicks
// nothing, where the element is missing, hidden, or under another element.
async function press(page, selector, fail) {
  const aim = await page.evaluate((wanted) => {
    const node = document.querySelector(wanted);
    if (!node || !node.checkVisibility()) return { problem: `shows no ${wanted} to click` };
    node.scrollIntoView({ block: "nearest", inline: "nearest" });
    const box = node.getBoundingClientRect();
    const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
    const hit = document.elementFromPoint(x, y);
    if (!hit || !node.contains(hit)) {
      const over = hit ? `${hit.tagName.toLowerCase()}${hit.id ? `#${hit.id}` : ""}` : "nothing";
      return { problem: `has ${wanted} under ${over}, where a click meets that instead` };
    }
    return { x, y };
  }, selector);
  if (aim.problem) {
    fail(aim.problem);
    return false;
  }
  await page.mouse.click(aim.x, aim.y);
  return true;
}

function readJson(file) {
  try {
    return JSON.parse(fs.readFileSync(file, "utf8"));
  } catch (error) {
    return stop(`cannot read the record ${file} (${error.message})`);
  }
}

// -- what the record says each step shows ------------------------------------

const plain = (text) => String(text).replace(/`/g, "");
const isSet = (value) => value !== null && value !== undefined;

// A record, each object with its names as learn.record.naming makes them,
// each from the row it comes in force at.
function readRecord(file) {
  const record = readJson(file);
  let names;
  try {
    names = JSON.parse(execFileSync(process.env.PYTHON || "python3", ["-m", "learn.record.naming", file], { cwd: ROOT }));
  } catch (error) {
    return stop(`cannot name the objects of ${file} (${error.message})`);
  }
  for (const object of record.objects) object.names = names[object.id];
  return record;
}

// An object's name at row `at`: the last in force by then, or its first.
function nameAt(object, at) {
  const shown = object.names.filter((name) => name.from <= at);
  return (shown.length ? shown[shown.length - 1] : object.names[0]).name;
}

// What a learner reads of each object a fixture's page draws, written out by
// hand, never worked out with the page's own logic: for each object by name,
// the headings of the box and group it is drawn in ("places"), and at each
// row, by name, every badge of every object that has any ("badges"; an object
// not named there has none). Pages of other records are checked without them.
const STEPS = readJson(path.join(__dirname, "page_test_steps.json"));

function expectedObjects(record, row, steps) {
  const alive = new Set(row.alive);
  const at = row.row;
  const drawn = new Map();
  const visit = (object) => {
    const inner = record.objects.filter((part) => part.whole === object.id).map(visit).some(Boolean);
    const built = object.construction;
    const gone = object.destruction;
    let state = null;
    if (alive.has(object.id)) state = "alive";
    else if (built && built.first <= at && at < built.last) state = "building";
    else if (gone && gone.first <= at && at < gone.last) state = "dying";
    else if (inner) state = "around";
    if (state === null) return false;
    const shown = plain(nameAt(object, at));
    const root = steps && !isSet(object.whole) ? steps.places[shown] || ["(no place given)", null] : null;
    drawn.set(object.id, {
      id: object.id,
      state,
      label: isSet(object.whole)
        ? `${object.type} ${object.role && object.role.base ? "base part" : `member ${object.role ? object.role.member : ""}`}`
        : `${object.type} ${shown}`,
      ...(steps ? { badges: [...((steps.badges[at] || {})[shown] || [])].sort() } : {}),
      whole: object.whole ?? null,
      ...(root ? { box: root[0], group: root[1] } : {}),
    });
    return true;
  };
  record.objects.filter((object) => !isSet(object.whole)).forEach(visit);
  return drawn;
}

// What the row's end says: destructions that end here, constructions left.
function expectedGone(record, at) {
  const said = [];
  const destroyed = record.objects.filter((object) => object.destruction && object.destruction.last === at);
  const over = record.objects.filter((object) => !object.destruction && object.died === at);
  if (destroyed.length) said.push(`Destroyed by this row: ${destroyed.map((object) => plain(nameAt(object, at))).join("; ")}.`);
  if (over.length) said.push(`No longer alive, with no row of its own destructor: ${over.map((object) => plain(nameAt(object, at))).join("; ")}.`);
  for (const object of record.objects.filter((each) => each.construction && !each.construction.completed && each.construction.last === at)) {
    const exception = record.exceptions.find((each) => each.left.includes(object.id));
    said.push(`Left unfinished by this row: ${plain(nameAt(object, at))}: ${exception
      ? `exception ${exception.id} left its constructor` : "its constructor did not complete"}, so its lifetime never began.`);
  }
  return said;
}

const LIMITS = {
  time: "its time limit", cpu: "its limit of processor time", memory: "its limit of memory",
  processes: "its limit of processes", output: "its limit of output", "file size": "its limit of file size",
};

function expectedEnding(end) {
  if (end.stopped) return `The run was stopped by the recorder at ${LIMITS[end.stopped]}`;
  if (end.signal) return `The program was ended by the signal ${end.signal}`;
  return isSet(end.status) ? `The program exited with status ${end.status}.` : "The record does not say how the program ended.";
}

// -- what the page shows -----------------------------------------------------

function readStep() {
  const all = (selector, within = document) => [...within.querySelectorAll(selector)];
  const seen = (node) => Boolean(node) && node.checkVisibility();
  const text = (node) => (seen(node) ? node.textContent.replace(/\s+/g, " ").trim() : null);
  const source = document.getElementById("source");
  return {
    file: source.dataset.file,
    lines: all("#source [data-highlighted]").map((line) => Number(line.dataset.line)),
    // Each marked line that its box has scrolled out of sight.
    hidden: all("#source [data-highlighted], #inside-source [data-running]").filter((line) => {
      const [box, shown] = [line.closest(".code").getBoundingClientRect(), line.getBoundingClientRect()];
      return shown.top < box.top - 1 || shown.bottom > box.bottom + 1;
    }).map((line) => Number(line.dataset.line)),
    edited: all("#source .line").filter((line) => seen(line.querySelector(".mark"))).map((line) => Number(line.dataset.line)),
    marked: all("#transcript [aria-current='step']").map((item) => ({
      row: Number(item.dataset.row), text: item.querySelector(".text").textContent,
    })),
    objects: all("[data-object-id]").map((node) => {
      const whole = node.parentElement.closest("[data-object-id]");
      const group = node.parentElement.closest(".group");
      return {
        id: Number(node.dataset.objectId),
        seen: seen(node),
        state: node.dataset.state,
        label: text(node.querySelector(":scope > .label")),
        badges: all(":scope > .badges > li", node).map(text).sort(),
        whole: whole ? Number(whole.dataset.objectId) : null,
        box: text(node.closest("[data-storage]:not(.group)").querySelector(":scope > h3")),
        group: group ? text(group.querySelector(":scope > h4")) : null,
      };
    }),
    gone: all("#storages > .gone").map(text),
    hash: location.hash,
    running: text(document.getElementById("running")),
    calls: text(document.getElementById("chain")),
    statement: text(document.getElementById("statement")),
    rowText: document.getElementById("row-text").textContent,
    about: text(document.getElementById("about")),
    why: text(document.getElementById("why")),
    link: [...document.querySelectorAll("#why a")].map((link) => ({ text: link.textContent, href: link.getAttribute("href") })),
    reasons: JSON.parse(document.getElementById("data").textContent).reasons,
    exception: text(document.getElementById("exception")),
    departure: text(document.getElementById("departure")),
    end: text(document.getElementById("end")),
    stopped: text(document.getElementById("stopped")),
    change: all("#change li[data-file]").map((item) => ({ file: item.dataset.file, line: Number(item.dataset.line), text: text(item) })),
    build: all("#change li[data-build]").map(text),
    builds: JSON.parse(document.getElementById("data").textContent).build,
    boxes: all("#storages > [data-storage]").map((box) => text(box.querySelector(":scope > h3"))),
    runningLines: all("[data-running]").map((line) => ({
      box: line.closest(".code").id, file: line.closest(".code").dataset.file, line: Number(line.dataset.line), seen: seen(line),
    })),
    inside: text(document.getElementById("inside-file")),
    status: text(document.getElementById("status")),
    notice: text(document.getElementById("notice")),
    changeSummary: text(document.querySelector("#change summary") || document.getElementById("change")),
  };
}

// Text under 12 px, a line of the title or a row broken where it need not
// be, and anything that scrolls sideways or sticks out of the window.
function readLayout([smallest, columns]) {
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
    if (parseFloat(style.fontSize) < smallest) problems.push(`${name(node)} has text of ${style.fontSize}`);
    if (node.getBoundingClientRect().right > window.innerWidth + 0.5) problems.push(`${name(node)} reaches past the window's right edge`);
  }
  const lines = (node) => {
    const range = document.createRange();
    range.selectNodeContents(node);
    return new Set([...range.getClientRects()].filter((rect) => rect.width > 0).map((rect) => Math.round(rect.top))).size;
  };
  const program = document.querySelector("#title .program");
  if (lines(program) !== 1) problems.push(`the program's name in the heading takes ${lines(program)} lines`);
  for (const node of [...document.querySelectorAll("#transcript .text"), document.getElementById("row-text")]) {
    if (node.getClientRects().length && node.textContent.length <= columns && lines(node) > 1) {
      problems.push(`${JSON.stringify(node.textContent)} takes ${lines(node)} lines`);
    }
  }
  return [...new Set(problems)];
}

function readTranscript() {
  return [...document.querySelectorAll("#transcript li")].map((item) => ({
    ghost: item.classList.contains("ghost"),
    added: item.dataset.departure === "added",
    otherObject: item.dataset.departure === "object",
    row: item.dataset.row ? Number(item.dataset.row) : null,
    text: item.querySelector(".text").textContent,
  }));
}

// -- checks --------------------------------------------------------------------

function same(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

function compareStep(seen, record, row, fail, steps) {
  // The reason make_page gave the row, with its rule's section, linked where it has a page.
  const reason = seen.reasons[record.rows.indexOf(row)];
  const why = `${plain(reason.text)}${reason.section ? ` ${reason.section}` : ""}`.replace(/\s+/g, " ");
  if (seen.why !== why) fail(`gives the reason ${JSON.stringify(seen.why)}, not ${JSON.stringify(why)}`);
  const link = reason.section && reason.url ? [{ text: reason.section, href: reason.url }] : [];
  if (!same(seen.link, link)) fail(`links ${JSON.stringify(seen.link)} from its reason, not ${JSON.stringify(link)}`);
  if (row.file === null ? seen.file !== "" : seen.file !== row.file) fail(`shows the source of ${seen.file || "no file"}, not ${row.file}`);
  const lines = row.file === null ? [] : [row.line];
  if (!same(seen.lines, lines)) fail(`highlights line(s) ${seen.lines.join(", ") || "none"}, not ${lines.join(", ") || "none"}`);
  if (seen.hidden.length) fail(`scrolls line(s) ${seen.hidden.join(", ")} out of their box`);
  const edited = row.file !== null && record.changes ? [...(record.changes[row.file] || [])].sort((a, b) => a - b) : [];
  if (!same(seen.edited, edited)) fail(`marks lines ${seen.edited.join(", ") || "none"} of ${row.file} edited, not ${edited.join(", ") || "none"}`);
  if (!same(seen.marked, [{ row: row.row, text: row.text }])) {
    fail(`marks ${JSON.stringify(seen.marked)} in the transcript, not row ${row.row} ${JSON.stringify(row.text)}`);
  }
  const expected = expectedObjects(record, row, steps);
  const shown = new Map(seen.objects.map((object) => [object.id, object]));
  if (shown.size !== seen.objects.length) fail("draws an object twice");
  for (const id of new Set([...expected.keys(), ...shown.keys()])) {
    const [want, got] = [expected.get(id), shown.get(id)];
    if (!got || !got.seen) fail(`does not show object ${id}, ${JSON.stringify(want)}`);
    else if (!want) fail(`draws object ${id} (${got.label}), which the record has not there`);
    else {
      const wrong = Object.keys(want).filter((key) => key !== "id" && !same(want[key], got[key]));
      if (wrong.length) fail(`draws ${got.label} with ${wrong.map((key) => `${key} ${JSON.stringify(got[key])}, not ${JSON.stringify(want[key])}`).join("; ")}`);
    }
  }
  const gone = expectedGone(record, row.row);
  if (!same(seen.gone, gone)) fail(`says ${JSON.stringify(seen.gone)} of what the row ended, not ${JSON.stringify(gone)}`);
  if (seen.hash !== `#row-${row.row}`) fail(`has ${seen.hash || "no row"} in its address, not #row-${row.row}`);
  if (row.running && !seen.running.includes(row.running.name)) fail(`names ${JSON.stringify(seen.running)}, not ${row.running.name} running`);
  // The running operation's line, where its file is one of the record's
  // sources: in the statement's box where the files are one, else in its own.
  const runs = row.running && isSet(row.running.file) && row.running.file in record.sources
    ? [{ box: row.running.file === row.file ? "source" : "inside-source", file: row.running.file, line: row.running.line, seen: true }] : [];
  if (!same(seen.runningLines, runs)) fail(`marks ${JSON.stringify(seen.runningLines)} as the running line, not ${JSON.stringify(runs)}`);
  const thrown = record.exceptions.filter((exception) => exception.thrown.after === row.row
    || (exception.caught && exception.caught.after === row.row) || row.unwinding === exception.id);
  if (thrown.length ? !seen.exception || thrown.some((exception) => !seen.exception.includes(`exception ${exception.id}`)) : seen.exception !== null) {
    fail(`says ${JSON.stringify(seen.exception)} of the row's exception, where the record has ${thrown.map((e) => e.id).join(", ") || "none"}`);
  }
  if (record.exit.stopped ? !(seen.stopped || "").startsWith(expectedEnding(record.exit)) : seen.stopped !== null) {
    fail(`says ${JSON.stringify(seen.stopped)} at the top of a run ${record.exit.stopped ? "stopped" : "not stopped"}`);
  }
  if (!seen.end || !seen.end.startsWith(expectedEnding(record.exit))) fail(`says ${JSON.stringify(seen.end)} of how the run ended`);
}

// The change box lists every line the record's changes name, with its text,
// and nothing else.
function compareChange(seen, record, fail) {
  if (record.changes === null) {
    if (seen.change.length || seen.changeSummary) fail(`shows a change box for a run that is no experiment: ${seen.changeSummary}`);
    return;
  }
  const expected = Object.keys(record.changes).sort().flatMap((file) => [...record.changes[file]].sort((a, b) => a - b)
    .map((line) => ({ file, line, text: `line ${line}: ${record.sources[file].split("\n")[line - 1].trim() || "(an empty line)"}`.replace(/\s+/g, " ") })));
  if (!same(seen.change, expected)) fail(`lists ${JSON.stringify(seen.change)} as the experiment's change, not ${JSON.stringify(expected)}`);
  // The lines on how it is built, as make_page read them from the .edit file.
  const build = seen.builds.map((line) => `${line.line}: ${plain(line.text)}`);
  if (!same(seen.build, build)) fail(`lists ${JSON.stringify(seen.build)} as how it is built, not ${JSON.stringify(build)}`);
  const files = Object.keys(record.changes).length;
  const what = [expected.length ? `${expected.length} ${expected.length === 1 ? "line" : "lines"} in ${files} ${files === 1 ? "file" : "files"}` : "",
    build.length ? "how it is built" : ""].filter(Boolean).join(", and ");
  const summary = what ? `What the experiment changes: ${what}` : "Its .edit file writes no line of the sources.";
  if (seen.changeSummary !== summary) fail(`sums up the change as ${JSON.stringify(seen.changeSummary)}, not ${JSON.stringify(summary)}`);
}

// The experiment's rows with the baseline's missing ones between them: the
// unmarked and struck-through rows must read as the baseline's transcript,
// the page must mark nothing where the two runs agree, and it must say
// "Departs here" at the rows it marks, and no others, and name the first.
function compareDepartures(items, boxes, about, record, baseline, fail) {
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
    const name = (run, row) => {
      const object = run.objects.find((each) => each.id === row.object);
      return object ? nameAt(object, row.row) : null;
    };
    const other = record.rows.map((row, i) => name(record, row) !== name(baseline, baseline.rows[i]));
    const shown = items.filter((item) => !item.ghost).map((item) => item.otherObject);
    if (!same(shown, other)) fail(`marks rows ${shown.flatMap((m, i) => m ? [record.rows[i].row] : []).join(", ") || "none"} as written for another object, not ${other.flatMap((m, i) => m ? [record.rows[i].row] : []).join(", ") || "none"}`);
  }
  // A row departs where it is marked, or where struck-through rows come just
  // before it (after the last row: the last row).
  const departing = [];
  items.forEach((item, i) => {
    if (item.added || item.otherObject) departing.push(item.row);
    else if (item.ghost) {
      const next = items.slice(i).find((other) => !other.ghost);
      departing.push(next ? next.row : record.rows[record.rows.length - 1].row);
    }
  });
  const expected = [...new Set(departing)];
  const said = record.rows.filter((row, i) => (boxes[i] || "").includes("Departs here")).map((row) => row.row);
  if (!same(said, expected)) fail(`says "Departs here" at rows ${said.join(", ") || "none"}, not ${expected.join(", ") || "none"}`);
  const first = /departs first at row (\d+)/.exec(about);
  if (expected.length && (!first || Number(first[1]) !== expected[0])) fail(`says ${JSON.stringify(about)}, not that it departs first at row ${expected[0]}`);
  if (!expected.length && first) fail(`says it departs at row ${first[1]}, where nothing departs`);
}

// What a learner must read at the steps a fixture's table names.
function compareSays(seen, says, fail) {
  const objectBy = (label) => seen.objects.filter((object) => object.seen && object.aria === label);
  for (const [place, text] of Object.entries(says)) {
    if (place === "nowhere") {
      const all = JSON.stringify(seen);
      for (const absent of [].concat(text)) if (all.includes(absent)) fail(`says ${JSON.stringify(absent)}`);
      continue;
    }
    if (place.startsWith("object ")) {
      const found = objectBy(place.slice("object ".length));
      if (found.length !== 1) fail(`shows ${found.length} objects ${place.slice(7)}`);
      else for (const badge of [].concat(text)) if (!found[0].badges.includes(badge)) fail(`shows ${place.slice(7)} with ${JSON.stringify(found[0].badges)}, without ${JSON.stringify(badge)}`);
      continue;
    }
    // Every box drawn, in order, and the lines marked running: the whole of
    // it; and null for what the page does not show.
    if (place === "boxes" || place === "runningLines" || text === null) {
      if (!same(seen[place], text)) fail(`shows ${place} ${JSON.stringify(seen[place])}, not ${JSON.stringify(text)}`);
      continue;
    }
    // The headings of the box and group an object is drawn in at this row.
    if (place.startsWith("in ")) {
      const found = objectBy(place.slice("in ".length));
      if (found.length !== 1) fail(`shows ${found.length} objects ${place.slice(3)}`);
      else if (!same([found[0].box, found[0].group], text)) fail(`draws ${place.slice(3)} in ${JSON.stringify([found[0].box, found[0].group])}, not ${JSON.stringify(text)}`);
      continue;
    }
    if (place === "not drawn") {
      for (const label of [].concat(text)) if (objectBy(label).length) fail(`still draws ${label}`);
      continue;
    }
    const value = seen[place];
    const shown = Array.isArray(value) ? value.join(" | ") : value;
    for (const part of [].concat(text)) if (!shown || !shown.includes(part)) fail(`shows ${place} ${JSON.stringify(shown)}, without ${JSON.stringify(part)}`);
  }
}

async function axeCheck(page, axePath, fail, where) {
  if (!(await page.evaluate(() => Boolean(window.axe)))) await page.addScriptTag({ path: axePath });
  const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"], preload: false })).violations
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
  await press(page, "#first", fail);
  await press(page, "#predict", fail);
  for (const right of [true, false]) {
    const before = await current();
    await page.keyboard.press("ArrowRight");
    const asked = await view();
    if (!asked.asking || (await current()) !== before) fail("it does not ask before showing the next row");
    if (!asked.focused) fail("its question does not take the focus");
    if (asked.visibleAhead) fail(`it shows ${asked.visibleAhead} rows ahead`);
    const next = rows[before + 1];
    const label = next.text.trim() || "(an empty row)";
    const texts = await page.locator("#choices button").allTextContents();
    const pick = right ? texts.indexOf(label) : texts.findIndex((text) => text !== label);
    if (pick < 0) return fail(`it offers no choice ${JSON.stringify(label)}`);
    await press(page, `#choices button:nth-of-type(${pick + 1})`, fail);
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
  await press(page, "#predict", fail);
  return undefined;
}

// Home and End, a click on a row of the transcript, and an address that
// names no row of the run, each against what the fixture's table says the
// learner reads then.
async function navigationCheck(page, url, navigation, fail) {
  const shown = () => page.evaluate(() => {
    const notice = document.getElementById("notice");
    return {
      hash: location.hash,
      status: document.getElementById("status").textContent,
      notice: notice && notice.checkVisibility() ? notice.textContent : null,
    };
  });
  const expect = (seen, hash, status, notice, what) => {
    if (!same(seen, { hash, status, notice })) fail(`${what} shows ${JSON.stringify(seen)}, not ${JSON.stringify({ hash, status, notice })}`);
  };
  await press(page, "#next", fail);
  await page.keyboard.press("End");
  expect(await shown(), navigation.last[0], navigation.last[1], null, "End");
  await page.keyboard.press("Home");
  expect(await shown(), navigation.first[0], navigation.first[1], null, "Home");
  const [row, status] = navigation.click;
  await press(page, `#transcript li[data-row="${row}"]`, fail);
  expect(await shown(), `#row-${row}`, status, null, `a click on transcript row ${row}`);
  for (const [asked, hash, opened, notice] of navigation.missing) {
    await page.goto("about:blank");
    await page.goto(`${url}${asked}`);
    expect(await shown(), hash, opened, notice, `the address ${asked}`);
    await page.keyboard.press(hash === navigation.last[0] ? "ArrowLeft" : "ArrowRight");
    if ((await shown()).notice !== null) fail(`after ${asked}, a step does not clear the notice`);
  }
  // Left past the first row, where the checks after this one start.
  await page.goto("about:blank");
  await page.goto(`${url}${navigation.click[0] === undefined ? "" : `#row-${navigation.click[0]}`}`);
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

// With rowsOnly, a page's rows, objects and layout are read at every step,
// and what its script does whatever the run (predict mode, the keyboard, a
// link to a row, accessibility) is left to the fixtures' pages, which test it.
async function testPage(context, tested, axePath, shots, everyStep, rowsOnly = false) {
  const record = readRecord(tested.record);
  const baseline = tested.baseline ? readRecord(tested.baseline) : null;
  const says = tested.says || {};
  const name = tested.name || path.basename(tested.page, ".html");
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
    if (rows.length === 0) {
      // No row to step through: the page says why, how the run ended and
      // what it wrote to standard error.
      const shown = await page.evaluate(() => document.body.innerText);
      for (const text of tested.silent || []) if (!shown.includes(text)) fail(`does not say ${JSON.stringify(text)}`);
      if (!rowsOnly) await axeCheck(page, axePath, fail, "a run without rows");
      await page.screenshot({ path: path.join(folder, `${width}-no-rows.png`), fullPage: true });
      for (const error of errors) fail(`console: ${error}`);
      await page.close();
      continue;
    }
    const boxes = [];
    for (const [i, row] of rows.entries()) {
      where = `, row ${row.row}`;
      if (i > 0) {
        if (width === widths[0]) await page.keyboard.press("ArrowRight");
        else await press(page, "#next", fail);
      }
      // The change box is closed until the learner opens it.
      if (i === 0 && await page.locator("#change summary").count()) await press(page, "#change summary", fail);
      const seen = await page.evaluate(readStep);
      seen.objects.forEach((object) => {
        const drawn = record.objects.find((each) => each.id === object.id);
        object.aria = drawn ? plain(nameAt(drawn, row.row)) : "";
      });
      compareStep(seen, record, row, fail, tested.steps);
      if (i === 0) compareChange(seen, record, fail);
      if (says[row.row]) compareSays(seen, says[row.row], fail);
      boxes.push(seen.departure);
      for (const problem of await page.evaluate(readLayout, [smallestText, oneLineColumns])) fail(problem);
      const telling = [0, Math.floor(rows.length / 2), rows.length - 1].includes(i);
      if (telling && !rowsOnly) await axeCheck(page, axePath, fail, "stepping");
      if (telling || everyStep || says[row.row]) await page.screenshot({ path: path.join(folder, `${width}-row-${String(row.row).padStart(2, "0")}.png`), fullPage: true });
    }
    where = "";
    if (baseline) {
      compareDepartures(await page.evaluate(readTranscript), boxes, await page.textContent("#about"), record, baseline, fail);
    }
    if (rowsOnly) {
      for (const error of errors) fail(`console: ${error}`);
      await page.close();
      continue;
    }
    await page.keyboard.press("ArrowLeft");
    const back = await page.evaluate(() => location.hash);
    if (rows.length > 1 && back !== `#row-${rows[rows.length - 2].row}`) fail(`← from the last row goes to ${back}`);
    // A link to one row opens the page there.
    const middle = rows[Math.floor(rows.length / 2)];
    await page.goto("about:blank");
    await page.goto(`${url}#row-${middle.row}`);
    where = `, opened at #row-${middle.row}`;
    const opened = await page.evaluate(readStep);
    compareStep(opened, record, middle, fail, tested.steps);
    if (tested.navigation) {
      where = ", navigation";
      await navigationCheck(page, url, tested.navigation, fail);
    }
    where = ", predict mode";
    await predictCheck(page, rows, fail);
    await press(page, "#first", fail);
    await press(page, "#predict", fail);
    await page.keyboard.press("ArrowRight");
    await axeCheck(page, axePath, fail, "asking");
    for (const problem of await page.evaluate(readLayout, [smallestText, oneLineColumns])) fail(problem);
    await page.screenshot({ path: path.join(folder, `${width}-predict.png`), fullPage: true });
    await page.keyboard.press("Escape");
    await press(page, "#predict", fail);
    where = ", keyboard";
    await keyboardCheck(page, fail);
    where = "";
    for (const error of errors) fail(`console: ${error}`);
    await page.close();
  }
  return failures;
}

// -- the fixtures: small records, and what a learner must read in them ----------

const TESTDATA = path.join(ROOT, "learn", "tests", "testdata");
const DEMO = "compound-objects";
const fixtures = [
  {
    record: DEMO,
    says: {
      10: {
        "object makeD's d": "its move into main's d begins at this row and finishes at row 12",
        "object B part of makeD's d": "its move into B part of main's d begins at this row and finishes at row 11",
        "object c_ of B part of makeD's d": "this row moves it into c_ of B part of main's d",
        "object main's d": "being built: its construction begins at this row and ends at row 12",
        "object c_ of B part of main's d": "this row works on it",
      },
      11: {
        "object B part of makeD's d": "its move into B part of main's d began at row 10 and finishes at this row",
        "object c_ of B part of makeD's d": "moved into c_ of B part of main's d at row 10",
        "object main's d": "being built: its construction began at row 10 and ends at row 12",
        nowhere: ["moved into B part of main's d", "this row moves it into B part"],
      },
      12: {
        "object B part of makeD's d": "moved into B part of main's d at rows 10–11",
        running: "D::D(D&&) (demo/src/traced_objects.cpp line 32), working on main's d, moving from makeD's d",
      },
      13: { gone: "Destroyed by this row: makeD's u." },
      14: {
        "object makeD's d": ["being destroyed: its destruction begins at this row and ends at row 16", "this row works on it"],
        nowhere: "Destroyed by this row",
      },
      15: { "object makeD's d": "being destroyed: its destruction began at row 14 and ends at row 16" },
      16: {
        gone: "Destroyed by this row: makeD's d; B part of makeD's d; c_ of B part of makeD's d.",
        "not drawn": ["makeD's d", "B part of makeD's d"],
      },
      21: { gone: "Destroyed by this row: exitSpacer.", end: "The program exited with status 0." },
      // A constructor's body runs in another file than the statement's.
      4: {
        running: "C::C() (demo/src/traced_objects.cpp line 18), working on c_ of B part of makeD's d",
        inside: "Running C::C(): demo/src/traced_objects.cpp line 18",
        runningLines: [{ box: "inside-source", file: "demo/src/traced_objects.cpp", line: 18, seen: true }],
        boxes: ["main's frame", "makeD's frame", "static storage"],
      },
    },
    navigation: {
      first: ["#row-1", "Step 1 of 21, row 1: Demonstrating Operations of Compound Objects"],
      last: ["#row-21", "Step 21 of 21, row 21: (an empty row)"],
      click: [14, "Step 14 of 21, row 14: D destruction"],
      missing: [
        ["#row-0", "#row-1", "Step 1 of 21, row 1: Demonstrating Operations of Compound Objects",
          "This run has no row 0: its rows are 1 to 21. Shown here is its first, row 1."],
        ["#row-99", "#row-21", "Step 21 of 21, row 21: (an empty row)",
          "This run has no row 99: its rows are 1 to 21. Shown here is its last, row 21."],
      ],
    },
  },
  {
    record: "u-copy-traced",
    baseline: DEMO,
    edit: true,
    says: {
      8: { running: "U::U(const U&) (demo/src/traced_objects.cpp line 42), working on useU's parameter u, copying from makeD's u" },
    },
  },
  {
    record: "cxx14-no-elide",
    baseline: DEMO,
    edit: true,
    says: {
      1: {
        changeSummary: "What the experiment changes: how it is built",
        build: ["standard 14: builds it as C++14", "option -fno-elide-constructors: builds it with the compiler option -fno-elide-constructors"],
        nowhere: "writes no line of the sources.",
      },
    },
  },
  {
    record: "u-by-value",
    baseline: DEMO,
    says: {
      1: { changeSummary: "What the experiment changes: 3 lines in 2 files", about: "It departs first at row 9" },
      9: { departure: "Departs here: the compound-objects run writes no such row at this point.", gone: "Destroyed by this row: useU's parameter u." },
      14: { "object makeD's d": "moved into main's d at rows 11–13" },
    },
  },
  {
    record: "const-reference",
    baseline: DEMO,
    says: {
      12: {
        "object the temporary D bound to main's d": ["lives as long as the reference main's d", "this row works on it"],
        departure: "its operation worked on main's d there",
      },
      17: { "object the temporary D bound to main's d": "lives as long as the reference main's d" },
    },
  },
  {
    record: "throwing-constructor",
    baseline: DEMO,
    says: {
      5: { exception: "After this row, exception 1 (std::runtime_error) is thrown in D::D(), demo/src/traced_objects.cpp line 31." },
      6: {
        "object makeD's d": "being built: exception 1, thrown after row 5, is leaving its constructor",
        exception: "This destructor runs as exception 1 (std::runtime_error) unwinds the stack: it was thrown after row 5.",
      },
      7: {
        gone: ["Destroyed by this row: B part of makeD's d; c_ of B part of makeD's d.",
          "Left unfinished by this row: makeD's d: exception 1 left its constructor, so its lifetime never began."],
        exception: "After this row, exception 1 is caught in main(), demo/src/main.cpp line 68.",
        "not drawn": "makeD's d",
      },
      9: { end: "Exception 1 (std::runtime_error): thrown after row 5 in D::D(), demo/src/traced_objects.cpp line 31; caught after row 7 in main(), demo/src/main.cpp line 68; it left the constructor of makeD's d unfinished." },
    },
  },
  {
    record: "own-program",
    navigation: {
      first: ["#row-0", "Step 1 of 34, row 0: Engine built"],
      last: ["#row-33", "Step 34 of 34, row 33: Engine gone"],
      click: [14, "Step 15 of 34, row 14: Car gone"],
      missing: [
        ["#row-99", "#row-33", "Step 34 of 34, row 33: Engine gone",
          "This run has no row 99: its rows are 0 to 33. Shown here is its last, row 33."],
        ["#row-x", "#row-0", "Step 1 of 34, row 0: Engine built",
          "This run has no row “x”: its rows are 0 to 33. Shown here is its first, row 0."],
        // Not percent-encoded text, read as it is.
        ["#row-%E0", "#row-0", "Step 1 of 34, row 0: Engine built",
          "This run has no row “%E0”: its rows are 0 to 33. Shown here is its first, row 0."],
      ],
    },
    reasons: (row, i) => ({
      rule: `rule-${i}`, text: `Reason of row ${row.row}, on \`${row.running ? row.running.name : "the statement"}\`.`,
      section: i % 3 ? "[class.dtor]" : null, url: i % 3 === 1 ? "https://en.cppreference.com/w/cpp/language/destructor" : null,
    }),
    says: {
      // Before main, main's frame is not on the stack.
      0: { statement: "(before main)", "object e of global": "this row works on it", boxes: ["static storage"] },
      // A constructor's body in the statement's own file is marked in its box.
      3: { runningLines: [{ box: "source", file: "own-program.cpp", line: 4, seen: true }], inside: null },
      6: { "object main's p": "this row works on it" },
      19: { "object main's bad": "being built: its construction begins at this row", exception: "After this row, exception 1 (std::runtime_error) is thrown in Bad::Bad(), own-program.cpp line 8." },
      20: {
        gone: ["Destroyed by this row: e of main's bad.", "Left unfinished by this row: main's bad: exception 1 left its constructor, so its lifetime never began."],
        "not drawn": "main's bad",
      },
      // Written in pieces: the record knows the statement of the first only.
      23: { running: "nothing called: main writes this row itself, or at least its start",
        calls: "none: the statement writes this row itself, or at least its start" },
      24: { "object the temporary Car bound to main's r": ["lives as long as the reference main's r", "this row works on it"] },
    },
  },
  {
    record: "containers",
    says: {
      11: { "object unnamed C #1": [], running: "nothing called: take writes this row itself" },
      13: { "object the D that main's p owns": ["being destroyed: its destruction begins at this row and ends at row 15", "this row works on it"] },
      15: { exception: ["After this row, exception 1 (int) is thrown in main(), containers.cpp line 16.", "After this row, exception 1 is caught in main(), containers.cpp line 16."] },
    },
  },
  {
    record: "ending",
    says: {
      // keep is not called yet: its frame is not drawn.
      1: { boxes: ["main's frame", "static storage", "the heap"] },
      4: { "object keep's parameter w": "this row works on it" },
      5: { boxes: ["main's frame", "keep's frame", "static storage", "the heap"] },
      6: { "object the Whole that main's h points to": [] },
      16: {
        end: ["The program was ended by the signal SIGABRT (abnormal termination, such as std::abort causes).",
          "never caught", "terminate called after throwing an instance of 'std::runtime_error'"],
        exception: "After this row, exception 1 (std::runtime_error) is thrown in main(), ending.cpp line 14.",
      },
    },
  },
  {
    record: "endless",
    says: {
      1: { stopped: "The run was stopped by the recorder at its limit of output: the program had not ended, and its transcript ends where it was stopped. The page shows what it wrote until then." },
      8: { end: "The run was stopped by the recorder at its limit of output" },
    },
  },
  {
    record: "workshop",
    says: {
      // A returned object is drawn in the callee's frame while the callee
      // runs, and in its caller's once the call has returned.
      39: { "in single's made": ["single's frame", null] },
      40: { "in single's made": ["single's frame", null] },
      41: { "in main's kept": ["main's frame", null], boxes: ["main's frame", "the heap"] },
      42: { gone: "Destroyed by this row: main's kept." },
    },
  },
  {
    record: "unseen",
    // A trivial destructor writes nothing: the row after the end did not destroy it.
    says: { 9: { gone: "No longer alive, with no row of its own destructor: main's spot." } },
  },
  {
    record: "extended",
    says: {
      // A delete through a base whose destructor is not virtual runs no
      // destructor of the whole, and frees its storage all the same.
      7: {
        gone: ["Destroyed by this row: Pot part of the Vase that breakage's pot points to.",
          "No longer alive, with no row of its own destructor: the Vase that breakage's pot points to."],
      },
      8: { nowhere: "the Vase that breakage's pot points to" },
    },
  },
  {
    record: "text",
    says: {
      0: { rowText: "café → naïve 漢字" },
      1: { rowText: "split é" },
      2: { rowText: "not UTF-8: \uFFFD\uFFFD.", end: "stderr: été" },
    },
  },
  {
    record: "wordless",
    silent: ["The program wrote nothing to standard output", "The program exited with status 3.",
      "nothing on standard output, this on standard error"],
  },
];

// `page` with its reasons replaced by `reasons`' for each row, so that the
// page is seen to show a rule's section and link, whatever learn.reasons
// knows today.
function withReasons(page, reasons) {
  const html = fs.readFileSync(page, "utf8");
  const [, before, json, after] = /^(.*<script type="application\/json" id="data">)(.*?)(<\/script>.*)$/s.exec(html);
  const data = JSON.parse(json);
  data.reasons = data.record.rows.map((row, i) => reasons(row, i));
  const text = JSON.stringify(data).replace(/</g, "\\u003c").replace(/>/g, "\\u003e").replace(/&/g, "\\u0026");
  fs.writeFileSync(page, before + text + after);
}

// Each fixture's page as a learner's own (inlined), and the demonstration's
// also as a committed one (sharing page.js and page.css), made in `folder`.
function makeFixturePages(folder) {
  fs.mkdirSync(folder, { recursive: true });
  const python = process.env.PYTHON || "python3";
  const made = [];
  const make = (fixture, output, shared) => {
    const args = ["-m", "learn.page.make_page", "--record", path.join(TESTDATA, `${fixture.record}.json`), "--output", output];
    if (fixture.baseline) args.push("--baseline", path.join(TESTDATA, `${fixture.baseline}.json`));
    if (fixture.edit) args.push("--edit", path.join(ROOT, "learn", "experiments", `${fixture.record}.edit`));
    if (shared) args.push("--shared");
    try {
      execFileSync(python, args, { cwd: ROOT, stdio: ["ignore", "inherit", "inherit"] });
    } catch (error) {
      stop(`cannot make the page of ${fixture.record} (${error.message})`);
    }
  };
  for (const fixture of fixtures) {
    const page = path.join(folder, `${fixture.record}.html`);
    make(fixture, page, false);
    if (fixture.reasons) withReasons(page, fixture.reasons);
    made.push({ ...fixture, name: fixture.record, page, steps: STEPS[fixture.record],
      record: path.join(TESTDATA, `${fixture.record}.json`),
      baseline: fixture.baseline && path.join(TESTDATA, `${fixture.baseline}.json`) });
  }
  const shared = path.join(folder, "shared");
  fs.mkdirSync(shared, { recursive: true });
  for (const asset of ["page.js", "page.css"]) fs.copyFileSync(path.join(__dirname, asset), path.join(shared, asset));
  make(fixtures[0], path.join(shared, `${DEMO}.html`), true);
  made.push({ ...made[0], name: `${DEMO}-shared`, page: path.join(shared, `${DEMO}.html`) });
  return made;
}

// -- the README's picture --------------------------------------------------------

async function picture(args) {
  const value = (flag) => (args.includes(flag) ? args[args.indexOf(flag) + 1] : undefined);
  const [out, pagePath, from, to] = [value("--picture"), args[args.length - 1], value("--from"), value("--to")];
  const [row, width, scale] = ["--row", "--width", "--scale"].map((flag) => Number(value(flag)));
  if (!out || !pagePath || !from || !to || !(row >= 0) || !width || !scale) {
    stop("usage: page_test.cjs --picture OUT.png --row N --width PX --scale S --from SELECTOR --to SELECTOR PAGE.html");
  }
  const browser = await launchChromium({ viewport: { width, height: 900 }, deviceScaleFactor: scale });
  const page = await browser.context.newPage();
  await page.goto(`${pathToFileURL(path.resolve(pagePath)).href}#row-${row}`);
  const shown = await page.evaluate(([first, last]) => {
    const edge = (selector, side) => {
      const node = document.querySelector(selector);
      if (!node) throw new Error(`the page has no ${selector}`);
      return node.getBoundingClientRect()[side] + window.scrollY;
    };
    const [top, bottom] = [edge(first, "top"), edge(last, "bottom") + 8];
    let smallest = Infinity;
    for (const node of document.body.querySelectorAll("*")) {
      const text = [...node.childNodes].some((child) => child.nodeType === Node.TEXT_NODE && child.textContent.trim());
      if (!text || !node.checkVisibility() || node.closest(".sr-only")) continue;
      const box = node.getBoundingClientRect();
      if (box.top + window.scrollY >= bottom || box.bottom + window.scrollY <= top) continue;
      smallest = Math.min(smallest, parseFloat(getComputedStyle(node).fontSize));
    }
    return { top: Math.floor(top), height: Math.ceil(bottom - top), smallest };
  }, [from, to]);
  await page.screenshot({ path: out, fullPage: true, clip: { x: 0, y: shown.top, width, height: shown.height } });
  await browser.close();
  console.log(JSON.stringify({ smallest: shown.smallest }));
}

async function test(args) {
  const everyStep = args.includes("--every-step");
  const rowsOnly = args.includes("--rows-only");
  const rest = args.filter((arg) => arg !== "--every-step" && arg !== "--rows-only");
  let shots;
  let pages;
  if (rest[0] === "--fixtures") {
    if (!rest[1]) stop("usage: page_test.cjs --fixtures FOLDER");
    shots = rest[1];
    pages = makeFixturePages(path.join(shots, "pages"));
  } else {
    const tested = rest.slice(1);
    shots = rest[0];
    if (!shots || tested.length === 0) stop("usage: page_test.cjs [--every-step] [--rows-only] SCREENSHOT_FOLDER PAGE.html=RECORD.json[=BASELINE.json] ...");
    pages = tested.map((argument) => {
      const [page, record, baseline] = argument.split("=");
      if (!page || !record) stop(`${argument}: give PAGE.html=RECORD.json[=BASELINE.json]`);
      for (const file of [page, record, baseline].filter(Boolean)) if (!fs.existsSync(file)) stop(`${file} does not exist`);
      return { page, record, baseline };
    });
  }
  const { axe } = browserPackages();
  const browser = await launchChromium({ viewport: { width: widths[0], height: 900 } });
  let failed = 0;
  for (const entry of pages) {
    const failures = await testPage(browser.context, entry, axe, shots, everyStep, rowsOnly);
    const rows = readJson(entry.record).rows.length;
    for (const failure of failures.slice(0, 20)) console.log(`FAIL ${failure}`);
    if (failures.length > 20) console.log(`FAIL ... and ${failures.length - 20} more`);
    console.log(`${failures.length ? "FAIL" : "ok  "} ${entry.page}: ${rows} rows at ${widths.join(" and ")} px`);
    if (failures.length) failed += 1;
  }
  await browser.close();
  console.log(`screenshots in ${shots}`);
  console.log(`pages: ${pages.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

const args = process.argv.slice(2);
(args.includes("--picture") ? picture(args) : test(args)).catch((error) => {
  console.error(`page_test.cjs: ${error.message}`);
  process.exit(1);
});
