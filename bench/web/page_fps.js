// How fast the page runs the cave flight in headless Chromium, against the device's
// 64 Hz: the pictures the canvas got and the device frames run per second of real time,
// paced as a player sees it, and unpaced (fast-forward on a grey animation that never
// ends) for the headroom.
// Run: make bench-web (after make web).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const puppeteer = require("puppeteer-core");
const { ROOT, NATIVE } = require("../../tests/web/player");
const { serveFolder } = require("../../tests/web/static_server");

const DEVICE_HZ = 64;
const SECONDS = 4;  // the flight without keys lasts about 9 s of device time
const WARM_UP_MS = 500;
const CHROMIUM = process.env.NIMBARO_CHROMIUM || "/usr/bin/chromium-headless-shell";

async function measure(page, seconds) {
  const read = () => page.evaluate(() => ({ frames: window.nimbaroPage.frames,
                                           device: window.nimbaroPage.deviceFrames, at: performance.now() }));
  const a = await read();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const b = await read();
  const s = (b.at - a.at) / 1000;
  return { pictures: (b.frames - a.frames) / s, device: (b.device - a.device) / s };
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "nimbaro-bench-web-"));
  execFileSync(NATIVE, ["web", "examples/cavelc.lua", "-o", path.join(work, "cave")], { cwd: ROOT, stdio: "ignore" });
  execFileSync(NATIVE, ["web", "bench/system/grey_animation.lua", "-o", path.join(work, "animation")],
               { cwd: ROOT, stdio: "ignore" });
  const server = await serveFolder(work);
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, args: ["--no-sandbox"] });
  try {
    const page = await browser.newPage();
    await page.goto(server.url + "cave/?seed=1,2,3");
    await page.waitForFunction(() => window.nimbaroPage.deviceFrames > 64, { timeout: 30000 });
    const paced = await measure(page, SECONDS);
    // Fast-forward over a fixed window of real time, on a grey animation that never ends
    // (the flight ends at its crash, so its figure would depend on how much of it is left).
    await page.goto(server.url + "animation/");
    await page.waitForFunction(() => window.nimbaroPage.frames > 0, { timeout: 30000, polling: 5 });
    await page.keyboard.press("F11");  // fast-forward: no pacing to real time
    await new Promise((r) => setTimeout(r, WARM_UP_MS));
    const fast = await measure(page, SECONDS);
    const line = (name, r) => console.log(
      `${name.padEnd(14)} canvas ${r.pictures.toFixed(1).padStart(7)} pictures/s   device ` +
      `${r.device.toFixed(1).padStart(7)} frames/s   ${(r.device / DEVICE_HZ).toFixed(2)}x the device's ${DEVICE_HZ} Hz`);
    console.log(`headless Chromium, ${SECONDS} s each: the cave flight paced, a grey animation fast-forward`);
    line("paced", paced);
    line("fast-forward", fast);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
})().catch((e) => { console.error(e); process.exit(1); });
