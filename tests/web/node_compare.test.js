// The web player is the same machine as the native build: under Node, with the same
// script, keys and seed, it leaves the same console text, status, screenshot, memory
// dump and store, byte for byte.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync, spawnSync } = require("child_process");
const { ROOT, NATIVE, runPlayer } = require("./player");

process.chdir(ROOT);
const DEMO_STORE = path.join(ROOT, "build/release/examples/demo.store");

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
                              "--screenshot", out("shot.pgm"), "--dump-memory", out("memory.bin")]);
    const r = side === "native" ? native(full) : await runPlayer(full);
    results[side] = { ...r, dir, files: ["shot.pgm", "memory.bin", "device.store"].map((f) => fs.readFileSync(out(f))) };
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
    for (const [i, file] of ["screenshot", "memory dump", "store"].entries())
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
