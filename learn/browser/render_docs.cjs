// Renders the project's Markdown documents in headless Chromium as a code
// forge shows them, in an 890 px column at a 1280 px window (a laptop's) and
// in a 368 px column at a 400 px window (a phone's), with their Mermaid
// diagrams drawn by Mermaid itself. Writes a PNG of each document at each
// width, and fails, with one line per fault, where a reader would be let down:
//
// - a table is wider than its column, at either width (a forge then hides its
//   right part behind a scroll bar, and a reader of a phone never sees the
//   columns it hides);
// - at 400 px a diagram draws text under 8 px, or a picture shows its text
//   under 8 px: the font size that the picture says its smallest text has,
//   in its own pixels, times the width it is shown at over its own width
//   (picture_text.cjs says how a PNG or an SVG says it; a picture that does
//   not say it fails too);
// - a sequence diagram's lifeline crosses the text of a message or a note;
// - in a gantt chart, a task label overlaps another or a section's name, two
//   axis numbers run together, a text is cut off at the chart's edge, or a
//   task label reads at a contrast under 4.5:1 against what is behind it;
// - at 400 px a code block has a line wider than its column: the line's end
//   is hidden until the block is scrolled, and a reader of a phone may never
//   see it. Code and commands can be broken into shorter lines; a row of the
//   program's output cannot, without showing output the program does not
//   write. So one kind of block alone may scroll: a `text` block that is the
//   golden transcript (tests/golden/transcript.txt), numbered "NN | " from
//   row 0 as the README's check of it reads it, whose title and underline
//   are wider than a phone's column.
//
//   node learn/browser/render_docs.cjs [--out build/docs] [FILE.md ...]
//
// Without files it renders README.md, utilities/README.md, CONTRIBUTING.md
// and docs/*.md, those that exist. Chromium is found and started as
// chromium.cjs says.
"use strict";
const fs = require("fs");
const path = require("path");
const { fileURLToPath, pathToFileURL } = require("url");
const { parseArgs } = require("util");

const root = path.resolve(__dirname, "../..");
const widths = [
  { name: "1280", window: 1280, column: 890 },
  { name: "400", window: 400, column: 368 },
];
const smallestFont = 8;
const smallestContrast = 4.5;
const transcriptFile = path.join(root, "tests/golden/transcript.txt");

function fail(message) {
  console.error(`render_docs: ${message}`);
  process.exit(2);
}

// A module of the renderer's own packages, or its path with `resolveOnly`.
function load(name, resolveOnly = false) {
  try {
    return resolveOnly ? require.resolve(name) : require(name);
  } catch {
    const folder = path.relative(process.cwd(), __dirname) || ".";
    return fail(`cannot load ${name}: install the renderer's packages with npm ci --prefix ${folder}`);
  }
}

let options;
try {
  options = parseArgs({
    allowPositionals: true,
    options: { out: { type: "string", default: "build/docs" }, help: { type: "boolean", short: "h" } },
  });
} catch (error) {
  fail(`${error.message}; usage: render_docs.cjs [--out FOLDER] [FILE.md ...]`);
}
if (options.values.help) {
  console.log("usage: render_docs.cjs [--out FOLDER] [FILE.md ...]");
  process.exit(0);
}

function defaultDocuments() {
  const docs = ["README.md", "utilities/README.md", "CONTRIBUTING.md"];
  const docsDir = path.join(root, "docs");
  if (fs.existsSync(docsDir)) {
    for (const name of fs.readdirSync(docsDir).sort()) {
      if (name.endsWith(".md")) docs.push(`docs/${name}`);
    }
  }
  return docs.map((doc) => path.join(root, doc)).filter((file) => fs.existsSync(file));
}

const documents = options.positionals.length ? options.positionals.map((file) => path.resolve(file))
  : defaultDocuments();
for (const file of documents) {
  if (!fs.existsSync(file)) fail(`${file} does not exist`);
}
if (documents.length === 0) fail("no Markdown document to render");

const { marked } = load("marked");
const mermaidScript = load("mermaid/dist/mermaid.min.js", true);
const chromium = require("./chromium.cjs");
const pictures = require("./picture_text.cjs");
try {
  chromium.chromiumPath();
} catch (error) {
  fail(error.message);
}

// The parts of a forge's Markdown style that decide where text goes: its
// fonts and sizes, and tables that are as wide as their content but no wider
// than the column, scrolling inside themselves beyond that.
const css = `
body { margin: 0; background: #fff; }
.markdown-body { box-sizing: content-box; margin: 16px auto; padding: 0; color: #1f2328;
  font-family: -apple-system, BlinkMacSystemFont, "Segoe UI", "Noto Sans", Helvetica, Arial, sans-serif;
  font-size: 16px; line-height: 1.5; word-wrap: break-word; }
.markdown-body h1, .markdown-body h2 { padding-bottom: .3em; border-bottom: 1px solid #d1d9e0b3; }
.markdown-body h1 { font-size: 2em; margin: .67em 0; }
.markdown-body h2 { font-size: 1.5em; }
.markdown-body h3 { font-size: 1.25em; }
.markdown-body h1, .markdown-body h2, .markdown-body h3, .markdown-body h4 {
  margin-top: 24px; margin-bottom: 16px; font-weight: 600; line-height: 1.25; }
.markdown-body p, .markdown-body ul, .markdown-body ol, .markdown-body table, .markdown-body pre,
.markdown-body blockquote { margin-top: 0; margin-bottom: 16px; }
.markdown-body ul, .markdown-body ol { padding-left: 2em; }
.markdown-body li + li { margin-top: .25em; }
.markdown-body a { color: #0969da; text-decoration: underline; text-underline-offset: .2rem; }
.markdown-body code, .markdown-body pre { font-family: ui-monospace, SFMono-Regular, "SF Mono", Menlo,
  Consolas, "Liberation Mono", monospace; font-size: 85%; }
.markdown-body code { padding: .2em .4em; margin: 0; white-space: break-spaces;
  background-color: #818b981f; border-radius: 6px; }
.markdown-body pre { padding: 16px; overflow: auto; line-height: 1.45; background-color: #f6f8fa;
  border-radius: 6px; }
.markdown-body pre code { padding: 0; background: transparent; font-size: 100%; white-space: pre; }
.markdown-body table { border-spacing: 0; border-collapse: collapse; display: block;
  width: max-content; max-width: 100%; overflow: auto; font-variant: tabular-nums; }
.markdown-body table th { font-weight: 600; }
.markdown-body table th, .markdown-body table td { padding: 6px 13px; border: 1px solid #d1d9e0; }
.markdown-body table tr { background-color: #fff; border-top: 1px solid #d1d9e0b3; }
.markdown-body table tr:nth-child(2n) { background-color: #f6f8fa; }
.markdown-body img { max-width: 100%; }
.markdown-body .diagram { margin-bottom: 16px; }
.markdown-body .diagram svg { display: block; margin: 0 auto; }
`;

// GitHub-flavoured Markdown, with each Mermaid block left for the page to draw.
function toHtml(markdown) {
  const diagrams = [];
  const renderer = new marked.Renderer();
  const code = renderer.code.bind(renderer);
  renderer.code = (token) => {
    if (token.lang === "mermaid") {
      diagrams.push(token.text);
      return `<div class="diagram" data-diagram="${diagrams.length - 1}"></div>\n`;
    }
    return code(token);
  };
  return { html: marked.parse(markdown, { gfm: true, renderer }), diagrams };
}

// Runs in the page: draws every diagram into its place, as wide as the column
// lets it be and never wider than its natural width.
async function drawDiagrams(diagrams) {
  const errors = [];
  for (const holder of document.querySelectorAll("[data-diagram]")) {
    const index = Number(holder.dataset.diagram);
    try {
      const { svg } = await window.mermaid.render(`diagram-${index}`, diagrams[index], holder);
      holder.innerHTML = svg;
    } catch (error) {
      errors.push({ index, message: String(error && error.message ? error.message : error).split("\n")[0] });
    }
  }
  return errors;
}

// Runs in the page: everything that is measured, for one width.
function measure(lowestContrast) {
  const column = document.querySelector(".markdown-body");
  const columnWidth = column.clientWidth;
  const box = (element) => element.getBoundingClientRect();
  const overlap = (a, b, slack = 0.5) =>
    Math.min(a.right, b.right) - Math.max(a.left, b.left) > slack &&
    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > slack;

  const headingOf = (element) => {
    let at = element;
    while (at && !/^H[1-6]$/.test(at.tagName)) at = at.previousElementSibling || at.parentElement;
    return at && at !== column ? at.textContent.trim() : "(top)";
  };
  const tables = [...column.querySelectorAll("table")].map((table, index) => ({
    index: index + 1,
    width: Math.round(table.scrollWidth),
    heading: headingOf(table),
    hiddenColumns: [...(table.rows[0] ? table.rows[0].cells : [])]
      .filter((cell) => box(cell).left >= box(table).right - 1).map((cell) => cell.textContent.trim()),
  }));

  const scaleOf = (element) => {
    const matrix = element.getScreenCTM();
    return matrix ? Math.sqrt(Math.abs(matrix.a * matrix.d - matrix.b * matrix.c)) : 1;
  };
  const luminance = ([r, g, b]) => {
    const channel = (value) => {
      const v = value / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  const probe = document.createElement("span");
  document.body.appendChild(probe);
  const rgba = (color) => {
    probe.style.color = "";
    probe.style.color = color;
    const parts = getComputedStyle(probe).color.match(/[\d.]+/g) || ["0", "0", "0"];
    return parts.map(Number).concat(parts.length < 4 ? [1] : []).slice(0, 4);
  };
  const paint = (under, color, opacity) => {
    const [r, g, b, a] = rgba(color);
    const alpha = a * opacity;
    return [0, 1, 2].map((i) => [r, g, b][i] * alpha + under[i] * (1 - alpha));
  };

  const diagrams = [...column.querySelectorAll(".diagram svg")].map((svg, index) => {
    const kind = svg.getAttribute("aria-roledescription") || "diagram";
    const shown = box(svg);
    const result = { index: index + 1, kind, width: Math.round(shown.width), smallestFont: Infinity,
      smallestText: "", crossings: [], overlaps: [], clipped: [], lowContrast: [],
      smallestContrast: Infinity };

    // The drawn size of every piece of text: its font size times the scale
    // the SVG is drawn at, HTML labels through their foreignObject.
    const texts = [];
    for (const text of svg.querySelectorAll("text")) {
      if (text.textContent.trim()) texts.push({ element: text, scale: scaleOf(text) });
    }
    for (const object of svg.querySelectorAll("foreignObject")) {
      const scale = scaleOf(object);
      for (const element of object.querySelectorAll("*")) {
        const own = [...element.childNodes].some((node) => node.nodeType === 3 && node.textContent.trim());
        if (own) texts.push({ element, scale });
      }
    }
    for (const { element, scale } of texts) {
      const drawn = parseFloat(getComputedStyle(element).fontSize) * scale;
      if (box(element).width > 0 && drawn < result.smallestFont) {
        result.smallestFont = drawn;
        result.smallestText = element.textContent.trim();
      }
    }

    // Lifelines against the labels they must not run through. A note's box
    // is filled, so a lifeline drawn before it is hidden where the note is.
    const labels = [...svg.querySelectorAll("text.messageText, text.noteText")];
    const fills = [...svg.querySelectorAll("rect.note")];
    for (const line of svg.querySelectorAll("line[class*='actor-line']")) {
      const l = box(line);
      for (const label of labels) {
        const t = box(label);
        const x = l.left + l.width / 2;
        const crosses = x > t.left + 0.5 && x < t.right - 0.5 &&
          Math.min(l.bottom, t.bottom) - Math.max(l.top, t.top) > 0.5;
        const hidden = fills.some((fill) => {
          const f = box(fill);
          return line.compareDocumentPosition(fill) & Node.DOCUMENT_POSITION_FOLLOWING &&
            f.left <= t.left && f.right >= t.right && f.top <= t.top && f.bottom >= t.bottom;
        });
        if (crosses && !hidden) {
          result.crossings.push(`"${label.textContent.trim()}" by ${line.getAttribute("name") || "a lifeline"}`);
        }
      }
    }

    // Gantt labels: each task label apart from the other task labels and
    // from the section names, the axis numbers apart from each other, and no
    // text of the chart cut off at its edges.
    const named = (selector) => [...svg.querySelectorAll(selector)].filter((text) => text.textContent.trim());
    const taskLabels = named("text[class*='taskText']");
    const apart = (group, others) => group.forEach((label, i) => {
      for (const other of others === group ? group.slice(i + 1) : others) {
        if (overlap(box(label), box(other))) {
          result.overlaps.push(`"${label.textContent.trim()}" and "${other.textContent.trim()}"`);
        }
      }
    });
    if (kind === "gantt") {
      const ticks = named(".tick text");
      apart(taskLabels, taskLabels);
      apart(taskLabels, named("text.sectionTitle"));
      apart(ticks, ticks);
      for (const text of named("text")) {
        const t = box(text);
        if (t.left < shown.left - 0.5 || t.right > shown.right + 0.5 || t.top < shown.top - 0.5) {
          result.clipped.push(`"${text.textContent.trim()}"`);
        }
      }
    }
    taskLabels.forEach((label) => {
      const t = box(label);
      const cx = t.left + t.width / 2;
      const cy = t.top + t.height / 2;
      let under = [255, 255, 255];
      for (const rect of svg.querySelectorAll("rect")) {
        if (!(rect.compareDocumentPosition(label) & Node.DOCUMENT_POSITION_FOLLOWING)) continue;
        const r = box(rect);
        if (cx < r.left || cx > r.right || cy < r.top || cy > r.bottom) continue;
        const style = getComputedStyle(rect);
        if (style.fill === "none" || style.visibility === "hidden" || style.display === "none") continue;
        under = paint(under, style.fill, parseFloat(style.fillOpacity) * parseFloat(style.opacity));
      }
      const ink = paint(under, getComputedStyle(label).fill, 1);
      const [lighter, darker] = [luminance(ink), luminance(under)].sort((a, b) => b - a);
      const contrast = (lighter + 0.05) / (darker + 0.05);
      result.smallestContrast = Math.min(result.smallestContrast, contrast);
      if (contrast < lowestContrast) result.lowContrast.push(`"${label.textContent.trim()}" ${contrast.toFixed(2)}:1`);
    });
    return result;
  });
  probe.remove();
  const brokenImages = [...column.querySelectorAll("img")]
    .filter((image) => !image.complete || image.naturalWidth === 0)
    .map((image) => image.getAttribute("src"));
  const images = [...column.querySelectorAll("img")]
    .filter((image) => image.complete && image.naturalWidth > 0)
    .map((image) => ({ source: image.getAttribute("src"), url: image.currentSrc || image.src,
      natural: image.naturalWidth, shown: box(image).width }));
  // A code block scrolls inside itself where a line is longer than the
  // column: the part beyond the column's edge is hidden until scrolled to.
  // A line is too long where it alone, set in the block's font, is wider
  // than the block's room for text.
  const blocks = [...column.querySelectorAll("pre")].map((pre, index) => {
    const code = pre.querySelector("code");
    const text = (code || pre).textContent;
    const style = getComputedStyle(pre);
    const room = pre.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const ruler = document.createElement("span");
    ruler.style.whiteSpace = "pre";
    (code || pre).appendChild(ruler);
    const overlong = text.split("\n").filter((line) => {
      ruler.textContent = line;
      return ruler.getBoundingClientRect().width > room + 0.5;
    });
    ruler.remove();
    return {
      index: index + 1,
      width: Math.round(pre.scrollWidth),
      shown: Math.round(pre.clientWidth),
      heading: headingOf(pre),
      lang: code ? ((/(?:^| )language-(\S+)/.exec(code.className) || [])[1] || "") : "",
      text,
      overlong,
      line: text.split("\n").reduce((a, b) => (b.length > a.length ? b : a), "").trim(),
    };
  });
  return { columnWidth, tables, blocks, diagrams, brokenImages, images };
}

// Whether the numbered rows of a `text` block are the golden transcript's.
function isTranscript(text) {
  const lines = text.replace(/\n$/, "").split("\n");
  const rows = lines.map((line, number) => {
    const match = /^ ?(\d+) \|(?: (.*))?$/.exec(line);
    return match && Number(match[1]) === number ? match[2] || "" : null;
  });
  if (rows.includes(null)) return false;
  const golden = fs.readFileSync(transcriptFile, "utf8");
  return rows.join("\n").replace(/\n+$/, "") === golden.replace(/\n+$/, "");
}

// Why a code block wider than its column may stay so, or null where it may not.
function mayScroll(block) {
  return block.lang === "text" && isTranscript(block.text) ? "it is the checked transcript" : null;
}

// The font size, in CSS px, at which a picture shows its smallest text, as
// the picture says it (see picture_text.cjs): { size }, { none } where it
// shows no text, or { why } it cannot be told.
function shownFontSize(image) {
  if (!image.url.startsWith("file:")) return { why: "is not a file beside the document" };
  const bytes = fs.readFileSync(fileURLToPath(image.url));
  if (pictures.isPng(bytes)) {
    const declared = pictures.declaredFontSize(bytes);
    if (declared === "none") return { none: true };
    if (declared === null) return { why: `says no "${pictures.KEYWORD}" in a tEXt chunk` };
    return { size: declared * image.shown / image.natural };
  }
  const svg = /\.svg$/i.test(fileURLToPath(image.url)) ? pictures.svgFontSize(bytes.toString("utf8")) : null;
  if (svg && svg.width) return { size: svg.size * image.shown / svg.width };
  return { why: "is neither a PNG nor an SVG that sets its font sizes" };
}

async function main() {
  const outDir = path.resolve(options.values.out);
  fs.mkdirSync(outDir, { recursive: true });
  const browser = await chromium.launch({ viewport: { width: 1280, height: 900 }, deviceScaleFactor: 2 });
  const { context } = browser;
  // Nothing is fetched: the page is made here, and Mermaid is loaded from disk.
  await context.route(/^https?:/, (route) => route.abort());
  const failures = [];
  const page = context.pages()[0] || await context.newPage();
  try {
    for (const file of documents) {
      const inside = !path.relative(root, file).startsWith("..");
      const name = inside ? path.relative(root, file) : path.basename(file);
      const stem = name.replace(/[\\/]/g, "_").replace(/\.md$/, "");
      const { html, diagrams } = toHtml(fs.readFileSync(file, "utf8"));
      for (const width of widths) {
        await page.setViewportSize({ width: width.window, height: 900 });
        // A page of its own in the output folder, whose relative links and
        // images resolve from the document's folder, as on a forge.
        const pagePath = path.join(outDir, `${stem}-${width.name}.html`);
        fs.writeFileSync(pagePath, `<!doctype html><html><head><meta charset="utf-8">
          <base href="${pathToFileURL(path.dirname(file) + path.sep).href}"><style>${css}</style>
          </head><body><article class="markdown-body" style="width:${width.column}px">${html}</article>
          </body></html>`);
        await page.goto(pathToFileURL(pagePath).href, { waitUntil: "load" });
        await page.addScriptTag({ path: mermaidScript });
        await page.evaluate(() => window.mermaid.initialize({ startOnLoad: false }));
        const errors = await page.evaluate(drawDiagrams, diagrams);
        for (const error of errors) failures.push(`${name}: diagram ${error.index + 1} does not render: ${error.message}`);
        const found = await page.evaluate(measure, smallestContrast);
        const shot = path.join(outDir, `${stem}-${width.name}.png`);
        // The whole page at one device pixel per CSS pixel; each diagram at two.
        await page.screenshot({ path: shot, fullPage: true, scale: "css" });
        for (const [index, holder] of (await page.$$(".diagram svg")).entries()) {
          await holder.screenshot({ path: shot.replace(/\.png$/, `-diagram-${index + 1}.png`) });
        }
        const at = `${name} at ${width.window} px`;
        for (const source of found.brokenImages) failures.push(`${at}: the image ${source} does not load`);
        for (const image of found.images) {
          const text = shownFontSize(image);
          const line = `picture ${image.source}, ${image.natural} px wide, is shown ${Math.round(image.shown)} px ` +
            `wide (${Math.round(100 * image.shown / image.natural)}%)`;
          const figure = text.none ? "no text" : text.why ? `its text cannot be measured: it ${text.why}`
            : `its smallest text at ${text.size.toFixed(1)} px`;
          console.log(`  ${line}: ${figure}`);
          if (width.window === 400 && (text.why || text.size < smallestFont)) {
            failures.push(`${at}: ${line}, ${text.why ? figure : `${figure}, under ${smallestFont} px`}`);
          }
        }
        const wide = found.tables.filter((table) => table.width > found.columnWidth);
        console.log(`${at}: column ${found.columnWidth} px; ${found.tables.length} tables, widest ` +
          `${Math.max(0, ...found.tables.map((table) => table.width))} px; ${path.relative(process.cwd(), shot)}`);
        for (const table of wide) {
          const hidden = table.hiddenColumns.length ? `, hiding ${table.hiddenColumns.join(", ")}` : "";
          const line = `table ${table.index} (under "${table.heading}") is ${table.width} px wide in a ` +
            `${found.columnWidth} px column${hidden}`;
          failures.push(`${at}: ${line}`);
        }
        for (const block of found.blocks.filter((pre) => pre.width > pre.shown)) {
          const line = `code block ${block.index} (under "${block.heading}") is ${block.width} px wide in ` +
            `${block.shown} px, for the line "${block.line.slice(0, 60)}"`;
          const why = mayScroll(block);
          if (why) console.log(`  scrolls: ${line}: ${why}`);
          else if (width.window === 400) failures.push(`${at}: ${line}`);
          else console.log(`  scrolls: ${line}`);
        }
        for (const diagram of found.diagrams) {
          const figures = [`smallest text ${diagram.smallestFont.toFixed(1)} px ("${diagram.smallestText}")`];
          if (diagram.kind === "sequence") figures.push(`${diagram.crossings.length} labels crossed by a lifeline`);
          if (diagram.kind === "gantt") {
            figures.push(`${diagram.overlaps.length} overlapping labels`,
              `${diagram.clipped.length} cut off`, `lowest label contrast ${diagram.smallestContrast.toFixed(2)}:1`);
          }
          console.log(`  diagram ${diagram.index} (${diagram.kind}, ${diagram.width} px): ${figures.join(", ")}`);
          const of = `${at}: diagram ${diagram.index} (${diagram.kind})`;
          if (width.window === 400 && diagram.smallestFont < smallestFont) {
            failures.push(`${of} draws "${diagram.smallestText}" at ${diagram.smallestFont.toFixed(1)} px, under ${smallestFont} px`);
          }
          for (const crossing of diagram.crossings) failures.push(`${of}: a lifeline crosses ${crossing}`);
          for (const pair of diagram.overlaps) failures.push(`${of}: labels ${pair} overlap`);
          for (const text of diagram.clipped) failures.push(`${of}: ${text} is cut off at the chart's edge`);
          for (const low of diagram.lowContrast) {
            failures.push(`${of}: task label ${low} is under ${smallestContrast}:1 contrast`);
          }
        }
      }
    }
  } finally {
    await browser.close();
  }
  for (const failure of failures) console.log(`FAIL ${failure}`);
  console.log(`documents: ${documents.length} rendered at ${widths.length} widths, ${failures.length} faults`);
  return failures.length === 0 ? 0 : 1;
}

main().then((status) => process.exit(status), (error) => {
  console.error(`render_docs: ${error.message.split("\n")[0]}`);
  process.exit(1);
});
