// Finds Chromium and launches it headless, one way for every script of the
// project that drives a browser:
//
// - the program that CHROMIUM names, or else chromium (Debian's package) or
//   chromium-browser on PATH;
// - a profile of its own, made empty and removed on close;
// - Chromium's sandbox on, but as root, where Chromium refuses to start it;
// - no GPU, and none of the browser's own traffic (updates, sync, QUIC).
//
//   const { launch } = require("./chromium.cjs");
//   const browser = await launch({ viewport: { width: 1280, height: 900 } });
//   const page = await browser.context.newPage();
//   ...
//   await browser.close();
//
// Every failure to find or start it is a BrowserError, whose message says
// what to install or set.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");

class BrowserError extends Error {}

function executable(file) {
  try {
    fs.accessSync(file, fs.constants.X_OK);
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

// The Chromium to launch.
function chromiumPath() {
  const named = process.env.CHROMIUM;
  if (named) {
    if (!executable(named)) throw new BrowserError(`CHROMIUM names ${named}, which is no program`);
    return named;
  }
  const folders = (process.env.PATH || "").split(path.delimiter).filter(Boolean);
  for (const name of ["chromium", "chromium-browser"]) {
    const found = folders.map((folder) => path.join(folder, name)).find(executable);
    if (found) return found;
  }
  throw new BrowserError("Chromium is not installed (Debian: apt-get install --no-install-recommends " +
    "chromium), or set CHROMIUM to it");
}

function playwright() {
  try {
    return require("playwright-core");
  } catch {
    const folder = path.relative(process.cwd(), __dirname) || ".";
    throw new BrowserError(`playwright-core is missing: run npm ci --prefix ${folder}`);
  }
}

// Chromium, started with `options` for its one browsing context (viewport,
// deviceScaleFactor, ...). Returns that context and the function that closes
// the browser and removes its profile.
async function launch(options = {}) {
  const { chromium } = playwright();
  const executablePath = chromiumPath();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "chromium-profile-"));
  const remove = () => fs.rmSync(profile, { recursive: true, force: true });
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      ...options,
      executablePath,
      headless: true,
      chromiumSandbox: process.getuid?.() !== 0,
      args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync"],
    });
  } catch (error) {
    // A browser that failed may still be writing into its profile, and the
    // profile then cannot be removed: that is said after why it failed,
    // never in its place.
    let left = "";
    try {
      remove();
    } catch (removal) {
      left = `; its profile ${profile} is left (${removal.code || removal.message})`;
    }
    throw new BrowserError(`Chromium (${executablePath}) does not start: ${error.message.split("\n")[0]}${left}`);
  }
  return {
    context,
    close: async () => {
      await context.close();
      remove();
    },
  };
}

module.exports = { BrowserError, chromiumPath, launch };
