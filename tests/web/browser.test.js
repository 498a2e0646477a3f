// The exported pages in headless Chromium, served on the loopback address: the canvas
// shows what native nimbaro's screenshot shows after the same keys and seed, keys from
// the keyboard and the on-screen buttons reach the device, saves survive a reload and
// go with a reset, the page stays responsive while a script never halts, and nothing
// is reported on the browser's console.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync, spawnSync } = require("child_process");
const puppeteer = require("puppeteer-core");
const { ROOT, NATIVE } = require("./player");
const { serveFolder } = require("./static_server");
const { comparePictures, readPgm } = require("./lcd_pictures");

const CHROMIUM = process.env.NIMBARO_CHROMIUM || "/usr/bin/chromium-headless-shell";
// The native build the player is compared with: release unless CI names another.
const NATIVE_BUILD = path.join(ROOT, "build", process.env.NIMBARO_NATIVE_PRESET || "release");
const DEMO_STORE = path.join(NATIVE_BUILD, "examples/demo.store");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "nimbaro-browser-"));

function nimbaro(args) {
  const r = spawnSync(NATIVE, args, { cwd: ROOT, encoding: "latin1" });
  return { status: r.status, out: r.stdout, err: r.stderr };
}
// Native boot on a copy of the demo store (boot writes its store back).
function nativeBoot(keys, timeout) {
  const store = path.join(work, `boot-${++nativeRuns}.store`);
  fs.copyFileSync(DEMO_STORE, store);
  return nativeScreenshot(["boot", "--store", store, "--keys", keys, "--timeout", String(timeout)]);
}
function exportPage(name, args) {
  const r = nimbaro(["web", ...args, "-o", path.join(work, "site", name)]);
  assert.strictEqual(r.status, 0, r.err);
}
let nativeRuns = 0;
function nativeScreenshot(args) {
  const shot = path.join(work, `native-${++nativeRuns}.pgm`);
  const r = nimbaro([...args, "--display", "none", "--screenshot", shot]);
  assert.ok(r.status === 0 || r.status === 124, r.err);
  return readPgm(fs.readFileSync(shot));
}

let server;
let browser;
const problems = [];  // console errors and page errors of every page opened

test.before(async () => {
  fs.writeFileSync(path.join(work, "runs.lua"),
    "-- counts its runs in a save slot\n" +
    "local runs = g.save(3, 1) + 1\ng.save(3, 1, runs)\ng.print(\"runs \", runs)\n");
  fs.writeFileSync(path.join(work, "forever.lua"), "local n = 0\nwhile true do n = n + 1 end\n");
  exportPage("cave", ["examples/cavelc.lua"]);
  exportPage("demo", ["--store", DEMO_STORE, "--title", "Nimbaro <demo>"]);
  exportPage("runs", [path.join(work, "runs.lua")]);
  exportPage("forever", [path.join(work, "forever.lua")]);
  server = await serveFolder(path.join(work, "site"));
  browser = await puppeteer.launch({ executablePath: CHROMIUM, args: ["--no-sandbox"] });
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

async function openPage(where) {
  const page = await browser.newPage();
  page.on("console", (m) => { if (m.type() === "error") problems.push(`${where}: ${m.text()}`); });
  page.on("pageerror", (e) => problems.push(`${where}: ${e.message}`));
  page.on("dialog", (d) => d.accept());
  await page.goto(server.url + where);
  await page.waitForFunction(() => document.body.dataset.state !== "loading", { timeout: 20000 });
  return page;
}
const state = (page) => page.evaluate(() => ({ ...window.nimbaroPage, state: document.body.dataset.state }));
const canvasPixels = (page) => page.evaluate(() => {
  const c = document.getElementById("lcd");
  return Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data);
});
// Until the machine's virtual time has passed `ms`.
const reachVirtual = (page, ms) => page.waitForFunction((t) => window.nimbaroPage.virtualMs >= t,
                                                        { timeout: 30000, polling: 50 }, ms);
const ended = (page) => page.waitForFunction(() => document.body.dataset.state === "ended",
                                             { timeout: 60000, polling: 50 });

test("a timeline of keys with a fixed seed leaves the canvas showing native nimbaro's screenshot", async () => {
  const cases = [
    { page: "cave/?seed=1,2,3&timeout=4000",
      native: () => nativeScreenshot(["run", "examples/cavelc.lua", "--seed", "1,2,3", "--timeout", "4000"]) },
    { page: "demo/?keys=" + encodeURIComponent("wait 3000; tap DOWN; wait 500; tap F1") + "&timeout=5000",
      native: () => nativeBoot("wait 3000; tap DOWN; wait 500; tap F1", 5000) },
  ];
  for (const c of cases) {
    const page = await openPage(c.page);
    await ended(page);
    assert.strictEqual((await state(page)).ended, 124);
    comparePictures(await canvasPixels(page), c.native(), c.page);
    await page.close();
  }
});

test("keys pressed on the keyboard and on the on-screen buttons move the launcher's menu", async () => {
  const page = await openPage("demo/");
  assert.strictEqual(await page.title(), "Nimbaro <demo>");
  await reachVirtual(page, 3000);  // the splash is over, the menu waits for keys
  // The canvas comes to show the expected picture once the device has seen the key and
  // redrawn; a page slower than real time (a busy machine) takes longer.
  const shows = async (expected, what) => {
    const until = Date.now() + 5000;
    for (;;) {
      const pixels = await canvasPixels(page);
      try {
        comparePictures(pixels, expected, what);
        return;
      } catch (e) {
        if (Date.now() > until) {
          if (process.env.NIMBARO_DEBUG_SHOTS) await page.screenshot({ path: process.env.NIMBARO_DEBUG_SHOTS });
          throw e;
        }
      }
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  // A key held down scrolls the list at every pass of the menu, until its end: held long
  // enough, down goes to the last lines and up back to the first, however fast the page.
  const scrolled = nativeBoot("wait 3000; tap DOWN", 5000);
  const back = nativeBoot("wait 3000; tap DOWN; wait 1000; tap UP", 6000);
  await page.keyboard.press("ArrowDown", { delay: 600 });
  await shows(scrolled, "scrolled down");
  // The on-screen key; on a busy machine a press may come while the page lags, so it is
  // given up to three tries.
  const up = await page.$("#keypad button[data-key=Up]");
  for (let tries = 1; ; ++tries) {
    await new Promise((r) => setTimeout(r, 300));
    const box = await up.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await new Promise((r) => setTimeout(r, 600));
    await page.mouse.up();
    try {
      await shows(back, "scrolled back up");
      break;
    } catch (e) {
      if (tries === 3) throw e;
    }
  }
  await page.close();
});

test("a save survives a reload, and a reset goes back to the store the page came with", async () => {
  const page = await openPage("runs/");
  const runOnce = async (reload) => {
    if (reload) {
      await page.reload();
      await page.waitForFunction(() => document.body.dataset.state !== "loading", { timeout: 20000 });
    }
    await ended(page);
    assert.strictEqual((await state(page)).ended, 0);
    return page.evaluate(() => window.nimbaroPage.consoleText());
  };
  assert.match(await runOnce(false), /runs 1\b/);
  assert.match(await runOnce(true), /runs 2\b/);
  // What the page keeps is the store native nimbaro leaves after the same two runs.
  const store = path.join(work, "runs.store");
  nimbaro(["store", "new", store]);
  for (let i = 0; i < 2; ++i)
    assert.strictEqual(nimbaro(["run", path.join(work, "runs.lua"), "--store", store, "--display", "none"]).status, 0);
  const kept = Buffer.from(await page.evaluate(() => window.nimbaroPage.storeBytes()));
  assert.ok(kept.equals(fs.readFileSync(store)), "the page's store differs from native's");

  await page.click("#reset");
  await page.waitForNavigation();
  assert.match(await runOnce(false), /runs 1\b/);
  await page.close();
});

test("the page stays responsive and can pause while a script never halts", async () => {
  const page = await openPage("forever/");
  await reachVirtual(page, 500);
  const before = await state(page);
  const started = Date.now();
  await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
  assert.ok(Date.now() - started < 1000, "the page answered late");
  await page.click("#pause");
  await page.waitForFunction(() => window.nimbaroPage.paused === true, { timeout: 2000, polling: 20 });
  // The machine stops at its next halt or time report after the key.
  await new Promise((r) => setTimeout(r, 200));
  const paused = (await state(page)).virtualMs;
  await new Promise((r) => setTimeout(r, 300));
  assert.strictEqual((await state(page)).virtualMs, paused, "virtual time moved while paused");
  await page.click("#pause");
  await page.waitForFunction(() => window.nimbaroPage.paused === false, { timeout: 2000, polling: 20 });
  await reachVirtual(page, paused + 200);
  assert.ok((await state(page)).frames > before.frames);
  await page.close();
});

test("no page reported an error on the browser's console", () => {
  assert.deepStrictEqual(problems, []);
});
