// Renders every Mermaid block of a Markdown file in headless Chromium, the
// way a code forge would, and writes one PNG per diagram. Exits non-zero if
// any block fails to parse or render.
//
//   npm install --prefix /tmp/render mermaid@11 playwright-core
//   NODE_PATH=/tmp/render/node_modules node tests/docs/render_diagrams.cjs README.md /tmp/diagrams
//
// Chromium is found on PATH (Debian's package: chromium).
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const { chromium } = require("playwright-core");

const [markdownPath, outDir] = process.argv.slice(2);
const blocks = [...fs.readFileSync(markdownPath, "utf8").matchAll(/```mermaid\n([\s\S]*?)```/g)]
  .map((match) => match[1]);
const mermaidScript = require.resolve("mermaid/dist/mermaid.min.js");
const browserPath = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"])
  .toString().trim();

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const browser = await chromium.launch({ executablePath: browserPath });
  const page = await browser.newPage({ viewport: { width: 1600, height: 900 }, deviceScaleFactor: 2 });
  // Diagrams at their natural size, as a forge shows them, not shrunk to fit.
  await page.setContent("<html><head><style>svg { max-width: none !important; }</style></head><body></body></html>");
  await page.addScriptTag({ path: mermaidScript });
  let failures = 0;
  for (const [index, code] of blocks.entries()) {
    const result = await page.evaluate(async ({ code, index }) => {
      window.mermaid.initialize({ startOnLoad: false });
      try {
        const { svg } = await window.mermaid.render(`diagram${index}`, code);
        document.body.innerHTML = `<div id="out" style="display:inline-block;padding:16px">${svg}</div>`;
        return { ok: true };
      } catch (error) {
        return { ok: false, message: String(error && error.message ? error.message : error) };
      }
    }, { code, index });
    const name = `diagram-${index + 1}.png`;
    if (result.ok) {
      await page.locator("#out").screenshot({ path: path.join(outDir, name) });
      console.log(`ok   diagram ${index + 1} -> ${name}`);
    } else {
      console.log(`FAIL diagram ${index + 1}: ${result.message}`);
      failures += 1;
    }
  }
  await browser.close();
  console.log(`diagrams: ${blocks.length - failures} rendered, ${failures} failed`);
  process.exit(failures === 0 && blocks.length > 0 ? 0 : 1);
})();
