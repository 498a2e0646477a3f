// The web player is the same machine as the native build: under Node, with the same
// script, keys and seed, it leaves the same console text, status, screenshot, GIF,
// memory dump and store, byte for byte.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync, spawnSync } = require("child_process");
const { ROOT, NATIVE, runPlayer } = require("./player");

process.chdir(ROOT);
// The native build the player is compared with: release unless CI names another.
const NATIVE_BUILD = path.join(ROOT, "build", process.env.NIMBARO_NATIVE_PRESET || "release");
const DEMO_STORE = path.join(NATIVE_BUILD, "examples/demo.store");

function native(args) {
  const r = spawnSync(NATIVE, args, { encoding: "latin1" });
  return { status: r.status, out: r.stdout, err: r.stderr };
}

// A run of both builds in folders of their own; the outputs are named the same in each.
async function bothRuns(name, args, store) {
  const results = {};
  for (const side of ["native", "web"]) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), `nimbaro-${name}-${side}-`));
    const out = (file) => path.join(dir, file);
    if (store) fs.copyFileSync(store, out("device.store"));
    else execFileSync(NATIVE, ["store", "new", out("device.store")]);
    const full = args.concat(["--display", "none", "--store", out("device.store"),
                              "--screenshot", out("shot.pgm"), "--gif", out("run.gif"),
                              "--dump-memory", out("memory.bin")]);
    const r = side === "native" ? native(full) : await runPlayer(full);
    results[side] = { ...r, dir, files: ["shot.pgm", "run.gif", "memory.bin", "device.store"].map((f) => fs.readFileSync(out(f))) };
  }
  return results;
}

// A whole game of dice: five throws, then the best one is saved.
const DICE_GAME = "wait 1000; tap CONFIRM; wait 2000; tap CONFIRM; wait 1500; tap CONFIRM; wait 1500; " +
  "tap CONFIRM; wait 1500; tap CONFIRM; wait 4000; tap CONFIRM; wait 1000; tap ESC";

// status: where the run must end by itself (the others stop at their timeout).
const CASES = [
  { name: "cave-flight", args: ["run", "examples/cavelc.lua", "--seed", "1,2,3", "--timeout", "4000"] },
  { name: "cave-ended", status: 0, args: ["run", "examples/cavelc.lua", "--seed", "1,2,3", "--timeout", "120000",
                               "--keys", "wait 3000; tap ESC"] },
  { name: "text", args: ["run", "examples/textlc.lua", "--timeout", "20000",
                         "--keys", "wait 1000; tap 3; wait 500; tap 1; wait 500; tap 6; wait 500; tap CONFIRM; wait 3000; tap ESC"] },
  { name: "dice", status: 0, args: ["run", "examples/dicelc.lua", "--seed", "9,8,7", "--timeout", "60000",
                                    "--keys", DICE_GAME] },
  { name: "boot", status: 0, store: DEMO_STORE, args: ["boot", "--timeout", "30000",
                         "--keys", "wait 3000; tap 3; wait 1500; tap ESC; wait 4000; tap DOWN; wait 500; tap ESC"] },
];

for (const c of CASES) {
  test(`the web player matches native: ${c.name}`, async () => {
    const { native: n, web: w } = await bothRuns(c.name, c.args, c.store);
    assert.strictEqual(n.status, c.status ?? 124, n.err);
    assert.strictEqual(w.status, n.status, w.err);
    assert.strictEqual(w.out, n.out);
    for (const [i, file] of ["screenshot", "GIF", "memory dump", "store"].entries())
      assert.ok(w.files[i].equals(n.files[i]), `${file} differs (${n.dir} vs ${w.dir})`);
    fs.rmSync(n.dir, { recursive: true });
    fs.rmSync(w.dir, { recursive: true });
  });
}

test("the web player's page command runs the store's script headless as nimbaro run does", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "nimbaro-page-"));
  const store = path.join(dir, "device.store");
  execFileSync(NATIVE, ["store", "new", store]);
  execFileSync(NATIVE, ["store", "add", store, "CAVELC", "examples/cavelc.lua"]);
  const keys = ["--seed", "1,2,3", "--keys", "wait 3000; tap ESC", "--timeout", "120000"];
  const page = await runPlayer(["page", "--store", store, "--script", "CAVELC", "--display", "none"].concat(keys));
  assert.strictEqual(page.status, 0, page.err);
  const run = native(["run", "examples/cavelc.lua", "--display", "none"].concat(keys));
  assert.strictEqual(page.out, run.out);
  assert.match(page.out, /^execution:distance /);
  fs.rmSync(dir, { recursive: true });
});

// The web player's library converts floats with the C library's help: the numbers of a
// save slot read and print as native's do.
test("the web player prints and reads save slots as native does", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "nimbaro-saves-"));
  const json = path.join(dir, "saves.json");
  const numbers = Array.from({ length: 256 }, (_, i) => [0, 0.1, -2.5e-7, 3.4028235e38, 1 / 3, 65536, 1e-45][i % 7]);
  fs.writeFileSync(json, JSON.stringify({ 1: numbers, 2: numbers.map((v) => -v), 3: null }));
  const stores = {};
  for (const side of ["native", "web"]) {
    const store = path.join(dir, side + ".store");
    execFileSync(NATIVE, ["store", "new", store]);
    // The launcher makes the save slots the first time it hands a script over.
    native(["run", "examples/cavelc.lua", "--store", store, "--display", "none", "--timeout", "100"]);
    const load = ["store", "load-saves", store, json];
    const r = side === "native" ? native(load) : await runPlayer(load);
    assert.strictEqual(r.status, 0, r.err);
    stores[side] = fs.readFileSync(store);
    const printed = [];
    for (const args of [["store", "saves", store], ["store", "saves", "--json", store]])
      printed.push(side === "native" ? native(args) : await runPlayer(args));
    stores[side + "-printed"] = printed.map((p) => p.out);
  }
  assert.ok(stores.web.equals(stores.native), "the slots read differently");
  assert.match(stores["native-printed"][1], /0\.33333334/);
  assert.deepStrictEqual(stores["web-printed"], stores["native-printed"]);
  fs.rmSync(dir, { recursive: true });
});
