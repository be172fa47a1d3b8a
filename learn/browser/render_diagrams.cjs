// Renders every Mermaid block of a Markdown file in headless Chromium, as a
// code forge shows it: in a document's column of 890 px (a 1280 px window) and of
// 400 px (a phone), and at its natural size. Writes one PNG per diagram and
// width, and exits non-zero if any block fails to render or is shown in the
// 890 px column at less than 75% of its natural width.
//
//   npm ci --prefix learn/browser
//   node learn/browser/render_diagrams.cjs docs/guide.md build/diagrams
//
// Chromium is found and started as chromium.cjs says.
"use strict";
const fs = require("fs");
const path = require("path");
const { launch } = require("./chromium.cjs");

const laptopColumn = 890;
const phoneColumn = 400;
const smallestScale = 0.75;

const [markdownPath, outDir] = process.argv.slice(2);
if (!markdownPath || !outDir) {
  console.error("usage: render_diagrams.cjs MARKDOWN OUTPUT_FOLDER");
  process.exit(2);
}
const blocks = [...fs.readFileSync(markdownPath, "utf8").matchAll(/```mermaid\n([\s\S]*?)```/g)]
  .map((match) => match[1]);
const mermaidScript = require.resolve("mermaid/dist/mermaid.min.js");

// Renders `code` into a column `width` px wide (0: at its natural size) and
// returns the SVG's natural and shown widths.
async function show(page, code, index, width) {
  return page.evaluate(async ({ code, index, width }) => {
    const column = document.getElementById("column");
    // A gantt chart has no width of its own: it takes its column's, so the
    // natural one is drawn in a column as wide as the window.
    column.style.width = `${width || window.innerWidth}px`;
    column.innerHTML = "";
    try {
      const { svg } = await window.mermaid.render(`diagram${index}-${width}`, code, column);
      column.innerHTML = svg;
    } catch (error) {
      return { error: String(error && error.message ? error.message : error) };
    }
    const element = column.querySelector("svg");
    const natural = parseFloat(element.style.maxWidth) || element.viewBox.baseVal.width;
    if (!width) {
      // At its natural size, however wide the column.
      element.setAttribute("width", `${natural}`);
      element.style.maxWidth = "none";
    }
    return { natural, shown: element.getBoundingClientRect().width };
  }, { code, index, width });
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const browser = await launch({ viewport: { width: 1280, height: 900 }, deviceScaleFactor: 2 });
  const page = browser.context.pages()[0] || await browser.context.newPage();
  // A forge's document column: the diagram is scaled down to fit, never up.
  await page.setContent(`<html><body style="margin:0;font-family:sans-serif">
    <div id="column" style="padding:0;box-sizing:content-box"></div></body></html>`);
  await page.addScriptTag({ path: mermaidScript });
  await page.evaluate(() => window.mermaid.initialize({ startOnLoad: false }));
  let failures = 0;
  for (const [index, code] of blocks.entries()) {
    const number = index + 1;
    const results = [];
    for (const [label, width] of [["natural", 0], ["laptop", laptopColumn], ["phone", phoneColumn]]) {
      const result = await show(page, code, index, width);
      if (result.error) {
        results.push({ label, error: result.error });
        break;
      }
      await page.locator("#column > svg").screenshot({ path: path.join(outDir, `diagram-${number}-${label}.png`) });
      results.push({ label, ...result });
    }
    const failed = results.find((result) => result.error);
    if (failed) {
      console.log(`FAIL diagram ${number}: ${failed.error}`);
      failures += 1;
      continue;
    }
    const laptop = results.find((result) => result.label === "laptop");
    const scale = laptop.shown / laptop.natural;
    const verdict = scale >= smallestScale ? "ok  " : "FAIL";
    if (scale < smallestScale) failures += 1;
    console.log(`${verdict} diagram ${number}: ${Math.round(laptop.natural)} px wide, shown at ` +
      `${Math.round(scale * 100)}% in a ${laptopColumn} px column`);
  }
  await browser.close();
  console.log(`diagrams: ${blocks.length - failures} passed, ${failures} failed`);
  process.exit(failures === 0 && blocks.length > 0 ? 0 : 1);
})().catch((error) => {
  console.error(`render_diagrams: ${error.message.split("\n")[0]}`);
  process.exit(1);
});
