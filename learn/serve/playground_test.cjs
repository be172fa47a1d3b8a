// Tests the playground in headless Chromium against a server of its own
// (python3 -m learn.serve, with PYTHON's interpreter, one run at once), at a
// laptop's width (1280 px) and a phone's (400 px), as a learner uses it:
// types a program and runs it with Ctrl+Enter, steps
// through its run with the keys and by clicking a row of the transcript, sees
// a compile error marked at its line, an endless loop stopped at its limit, a
// crash said to be one, a second run's place in line while the first runs
// (and its request ended by a new Run), and opens a shared link that holds a
// program, ready to run. At each width
// nothing scrolls sideways, no text of the playground is under 12 px, axe-core
// finds nothing serious, the page logs no error and fetches nothing but from
// its own server. It writes screenshots of each step to FOLDER.
//
//   npm ci --prefix learn/browser
//   node learn/serve/playground_test.cjs FOLDER
//
// Run from the project's root. Chromium is found on PATH (Debian's package:
// chromium), or in CHROMIUM.
"use strict";
const { launch, BrowserError } = require("../browser/chromium.cjs");
const fs = require("fs");
const path = require("path");
const { spawn } = require("child_process");

const ROOT = path.resolve(__dirname, "..", "..");
const AXE = require.resolve("axe-core/axe.min.js", { paths: [path.join(ROOT, "learn", "browser")] });
const seriousImpacts = ["serious", "critical"];
const widths = [1280, 400];
const smallestText = 12;
// The longest a run may last by the wall clock, never reached by a run of
// this test however loaded the machine is: an endless loop is stopped by its
// limit of processor time (10 s for every run), which load does not
// shorten, and it holds the server's one job meanwhile.
const timeLimit = "60";

function stop(message) {
  console.error(`playground_test.cjs: ${message}`);
  process.exit(2);
}

// The server, on a free port; resolves to its address and its process.
function startServer() {
  const server = spawn(process.env.PYTHON || "python3",
    ["-m", "learn.serve", "--port", "0", "--jobs", "1", "--time-limit", timeLimit],
    { cwd: ROOT, stdio: ["ignore", "pipe", "pipe"] });
  let said = "";
  let complaint = "";
  server.stderr.on("data", (chunk) => { complaint += chunk; });
  return new Promise((resolve, reject) => {
    server.stdout.on("data", (chunk) => {
      said += chunk;
      const found = /open (http:\/\/[^/\s]+)\//.exec(said);
      if (found) resolve({ origin: found[1], server });
    });
    server.on("exit", (code) => reject(new Error(`the server ended (${code}): ${complaint.trim()}`)));
  });
}

const program = [
  "#include <cstdio>",
  "struct Noisy {",
  "explicit Noisy(int n) : n(n) { std::printf(\"make %d\\n\", n); }",
  "~Noisy() { std::printf(\"end %d\\n\", n); }",
  "int n;",
  "};",
  "int main() {",
  "Noisy a(1);",
  "Noisy b(2);",
  "}",
];
const rowsOfProgram = ["make 1", "make 2", "end 2", "end 1"];
const compileError = "#include <cstdio>\nint main() {\n  int x = ;\n  std::puts(\"never\");\n}\n";
const endless = "#include <cstdio>\nint main() {\n  std::puts(\"start\");\n  for (volatile unsigned i = 0;; ++i) {}\n}\n";
const crash = "#include <cstdio>\nint main() {\n  std::puts(\"before\");\n  volatile int* p = nullptr;\n  return *p;\n}\n";

// The playground's own layout: nothing wider than the window, no small text.
function readLayout(smallest) {
  const problems = [];
  const root = document.scrollingElement;
  if (root.scrollWidth > window.innerWidth) problems.push(`the page is ${root.scrollWidth} px wide in a ${window.innerWidth} px window`);
  for (const node of document.body.querySelectorAll("*")) {
    if (node.getClientRects().length === 0) continue;
    const text = [...node.childNodes].some((child) => child.nodeType === Node.TEXT_NODE && child.textContent.trim());
    if (!text) continue;
    const style = getComputedStyle(node);
    if (parseFloat(style.fontSize) < smallest) problems.push(`${node.tagName.toLowerCase()}.${node.className} has text of ${style.fontSize}`);
    if (node.getBoundingClientRect().right > window.innerWidth + 0.5 && !node.closest(".cm-scroller")) {
      problems.push(`${node.tagName.toLowerCase()}#${node.id} reaches past the window's right edge`);
    }
  }
  return problems;
}

async function axeProblems(page) {
  if (!(await page.evaluate(() => Boolean(window.axe)))) await page.addScriptTag({ path: AXE });
  const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"] })).violations
    .map((v) => ({ id: v.id, impact: v.impact, targets: v.nodes.slice(0, 3).map((n) => n.target.join(" ")) })));
  return violations.filter((v) => seriousImpacts.includes(v.impact)).map((v) => `axe: ${v.impact} ${v.id} at ${v.targets.join("; ")}`);
}

async function replaceProgram(page, text) {
  await page.click(".cm-content");
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Delete");
  // Typed as a learner types it; the editor indents each new line itself.
  await page.keyboard.type(text);
}

// Pasted whole, as it is, with no indenting of the editor's.
async function setProgram(page, text) {
  await page.click(".cm-content");
  await page.keyboard.press("Control+A");
  await page.keyboard.insertText(text);
}

// What the editor holds; a short program's lines are all drawn.
const editorText = (page) => page.$$eval(".cm-line", (lines) => lines.map((line) => line.textContent).join("\n"));

async function settled(page) {
  await page.waitForFunction(() => ["page", "compile", "error", "busy", "refused"].includes(document.body.dataset.state));
  return page.evaluate(() => document.body.dataset.state);
}

// Whether `request` ends by failing (true) or by its answer (false),
// whichever comes first: a request never ended is answered in the end.
function endOf(page, request) {
  return new Promise((resolve) => {
    const heard = (failed) => (each) => {
      if (each !== request) return;
      page.off("requestfailed", onFailed);
      page.off("requestfinished", onFinished);
      resolve(failed);
    };
    const onFailed = heard(true);
    const onFinished = heard(false);
    page.on("requestfailed", onFailed);
    page.on("requestfinished", onFinished);
  });
}

function frameOf(page) {
  return page.frameLocator("#steps");
}

async function testWidth(context, origin, width, shots) {
  const failures = [];
  const fail = (message) => failures.push(`at ${width} px: ${message}`);
  const check = (holds, message) => { if (!holds) fail(message); };
  const page = await context.newPage();
  await page.setViewportSize({ width, height: 900 });
  const errors = [];
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  page.on("pageerror", (error) => errors.push(error.message));
  await page.route("**/*", (route) => {
    const url = route.request().url();
    if (url.startsWith(origin) || url.startsWith("blob:")) return route.continue();
    errors.push(`fetched ${url}`);
    return route.abort();
  });
  const sentRuns = [];
  page.on("request", (request) => { if (request.url().endsWith("/run")) sentRuns.push(request); });
  const shot = (name) => page.screenshot({ path: path.join(shots, `${width}-${name}.png`), fullPage: true });
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => document.body.dataset.state === "ready");
  const examples = await page.$$eval("#example option", (options) => options.map((option) => option.textContent));
  check(examples.some((title) => title.startsWith("The demonstration")), "no demonstration among the examples");
  check(examples.some((title) => title.startsWith("Experiment ")), "no experiment among the examples");
  for (const problem of await page.evaluate(readLayout, smallestText)) fail(`on opening: ${problem}`);
  for (const problem of await axeProblems(page)) fail(`on opening: ${problem}`);
  await shot("start");

  // A program typed and run with Ctrl+Enter, stepped with the keys and by a row.
  await replaceProgram(page, program.join("\n"));
  check((await page.locator(".cm-line").count()) === program.length, "the editor does not hold the typed program's lines");
  check((await page.locator(".cm-lineNumbers .cm-gutterElement").filter({ hasText: /^10$/ }).count()) === 1, "no line numbers");
  check((await page.locator(".cm-content span[class]").count()) > 5, "the program is not coloured");
  await page.keyboard.press("Control+Enter");
  check(await settled(page) === "page", `the typed program got no page: ${await page.textContent("#status")}`);
  check(sentRuns.length === 1, `one Ctrl+Enter sent ${sentRuns.length} runs`);
  const frame = frameOf(page);
  const rowText = () => frame.locator("#row-text").textContent();
  check(await rowText() === rowsOfProgram[0], `the run does not start at its first row: ${await rowText()}`);
  await page.keyboard.press("ArrowRight");
  check(await rowText() === rowsOfProgram[1], `→ does not step to the second row: ${await rowText()}`);
  await page.keyboard.press("ArrowLeft");
  check(await rowText() === rowsOfProgram[0], `← does not step back: ${await rowText()}`);
  await frame.locator("#transcript li").filter({ hasText: rowsOfProgram[3] }).first().click();
  check(await rowText() === rowsOfProgram[3], `a click on the transcript's last row does not go to it: ${await rowText()}`);
  const line = await frame.locator("#source .highlighted").first().textContent().catch(() => "");
  check(line.includes("}"), `the last row's statement is not the closing brace: ${line}`);
  await shot("stepped");
  for (const problem of await page.evaluate(readLayout, smallestText)) fail(`with its run: ${problem}`);

  // A compile error, marked at its line.
  await setProgram(page, compileError);
  await page.click("#run");
  check(await settled(page) === "compile", "a compile error is not said to be one");
  const marked = await page.locator(".cm-line.cm-error-line").allTextContents();
  check(marked.length === 1 && marked[0].includes("int x = ;"), `the marked lines are ${JSON.stringify(marked)}, not line 3`);
  for (const problem of await axeProblems(page)) fail(`with a compile error: ${problem}`);
  check((await page.textContent("#status")).includes("line 3"), "the status does not name line 3");
  check(await page.locator("#problem-list li").count() === 1, "the compiler's error is not listed");
  await shot("compile-error");

  // An endless loop, stopped at its limit; a crash, said to be one.
  for (const [name, text, words] of [["endless", endless, /limit of (cpu|processor time)/], ["crash", crash, /SIGSEGV/]]) {
    await setProgram(page, text);
    await page.click("#run");
    check(await settled(page) === "page", `the ${name} program got no page`);
    check(words.test(await page.textContent("#status")), `the ${name} program's status does not say so: ${await page.textContent("#status")}`);
    const said = await frame.locator("body").textContent();
    check(words.test(said), `the ${name} program's page does not say so`);
    await shot(name);
  }

  // A link that holds the program opens it, ready to run.
  await setProgram(page, program.join("\n"));
  await page.click("#share");
  const link = await page.inputValue("#link");
  check(/#kind=program&name=[a-z0-9-]+&code=/.test(link), `the link ${link} does not hold the program`);
  const opened = await context.newPage();
  await opened.setViewportSize({ width, height: 900 });
  await opened.goto(link);
  await opened.waitForFunction(() => document.body.dataset.state === "ready");
  const held = await editorText(opened);
  check(held === program.join("\n"), "the link opens another program");
  check(await opened.evaluate(() => document.activeElement.id) === "run", "the link's program is not ready to run");
  await opened.screenshot({ path: path.join(shots, `${width}-link.png`), fullPage: true });

  // While one run holds the server's one job, another waits with its place shown.
  await setProgram(page, endless);
  await page.click("#run");
  await page.waitForFunction(() => document.body.dataset.state === "running");
  const waitingRun = opened.waitForEvent("request", { predicate: (request) => request.url().endsWith("/run") });
  await opened.click("#run");
  // Heard from the start, so that however it ends, its end is not missed.
  const abandoned = endOf(opened, await waitingRun);
  await opened.waitForFunction(() => document.body.dataset.state === "waiting" && /number 1 in line/.test(document.getElementById("status").textContent)
    || document.body.dataset.state === "page");
  check(/number 1 in line/.test(await opened.textContent("#status")), "a waiting run's place is not shown");
  await opened.screenshot({ path: path.join(shots, `${width}-waiting.png`), fullPage: true });
  // A new Run ends the request of the run before it, which the server then
  // ends: that request fails, where one left in place is answered.
  await opened.click("#run");
  check(await abandoned, "a new Run leaves the run before it in place");
  check(await settled(opened) === "page", "the waiting run got no page");
  await settled(page);
  await opened.close();

  for (const error of errors) fail(`the page logged: ${error}`);
  await page.close();
  return failures;
}

async function main() {
  const shots = process.argv[2];
  if (!shots) stop("usage: playground_test.cjs SCREENSHOT_FOLDER");
  fs.mkdirSync(shots, { recursive: true });
  const { origin, server } = await startServer();
  let browser;
  let failures = [];
  try {
    browser = await launch({ viewport: { width: widths[0], height: 900 }, timeout: 0 });
    // Nothing waits by the clock: each step waits for the state it needs (a
    // page drawn, a run settled), however loaded the machine is; one that
    // never comes is a fault that the test runner's own time limit ends.
    browser.context.setDefaultTimeout(0);
    browser.context.setDefaultNavigationTimeout(0);
    for (const width of widths) failures = failures.concat(await testWidth(browser.context, origin, width, shots));
  } finally {
    if (browser) await browser.close();
    server.kill();
  }
  for (const failure of failures) console.log(`FAIL ${failure}`);
  console.log(`screenshots in ${shots}`);
  console.log(`playground: ${failures.length ? "FAIL" : "ok"} at ${widths.join(" and ")} px`);
  process.exit(failures.length ? 1 : 0);
}

main().catch((error) => {
  console.error(`playground_test.cjs: ${error instanceof BrowserError ? error.message : error.stack}`);
  process.exit(error instanceof BrowserError ? 2 : 1);
});
