// Runs the web player's nimbaro (nimbaro.js and nimbaro.wasm) under Node, as one command
// line, with the host's files reachable: the working folder is the host's, and absolute
// paths are the host's too.
"use strict";
const path = require("path");

const ROOT = path.resolve(__dirname, "../..");
const PLAYER = process.env.NIMBARO_WEB_PLAYER || path.join(ROOT, "build/web/player");
const NATIVE =
  process.env.NIMBARO_NATIVE ||
  path.join(ROOT, "build", process.env.NIMBARO_NATIVE_PRESET || "release", "app/nimbaro");

// The loader reads the .wasm with fetch when there is one; Node's own would ask for a URL.
globalThis.fetch = undefined;

async function runPlayer(args) {
  const createNimbaro = require(path.join(PLAYER, "nimbaro.js"));
  let out = "";
  let err = "";
  const machine = await createNimbaro({
    preRun: [(m) => m.FS.init(null, (c) => { if (c !== null) out += String.fromCharCode(c); },
                              (c) => { if (c !== null) err += String.fromCharCode(c); })],
    print: (text) => { out += text + "\n"; },
    printErr: (text) => { err += text + "\n"; },
  });
  machine.FS.mkdir("/host");
  machine.FS.mount(machine.FS.filesystems.NODEFS, { root: "/" }, "/host");
  machine.FS.chdir("/host" + process.cwd());
  const mapped = args.map((a) => (a.startsWith("/") ? "/host" + a : a));
  const status = machine.callMain(mapped);
  process.exitCode = 0;  // the runtime's exit sets Node's own
  return { status, out, err };
}

module.exports = { ROOT, PLAYER, NATIVE, runPlayer };
