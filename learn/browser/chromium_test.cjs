// A Chromium that does not start is reported by why it does not, even where
// its profile cannot be removed afterwards.
//
//   node learn/browser/chromium_test.cjs
"use strict";
const assert = require("assert");
const fs = require("fs");

async function main() {
  // A program that exits at once, as a Chromium that cannot start does.
  process.env.CHROMIUM = "/bin/false";
  const realRemove = fs.rmSync;
  const cases = [
    { name: "profile removed", remove: realRemove, left: false },
    {
      name: "profile still being written",
      remove: () => {
        throw Object.assign(new Error("directory not empty"), { code: "ENOTEMPTY" });
      },
      left: true,
    },
  ];
  const { BrowserError, launch } = require("./chromium.cjs");
  let failed = 0;
  for (const { name, remove, left } of cases) {
    fs.rmSync = remove;
    try {
      await assert.rejects(launch(), (error) => {
        assert.ok(error instanceof BrowserError, `not a BrowserError: ${error.stack}`);
        assert.match(error.message, /^Chromium \(\/bin\/false\) does not start: \S/);
        assert.strictEqual(/its profile .* is left \(ENOTEMPTY\)$/.test(error.message), left, error.message);
        return true;
      });
      console.log(`ok   ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`FAIL ${name}: ${error.message}`);
    } finally {
      fs.rmSync = realRemove;
    }
  }
  return failed ? 1 : 0;
}

main().then((status) => process.exit(status), (error) => {
  console.error(`chromium_test: ${error.stack}`);
  process.exit(1);
});
