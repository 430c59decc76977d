// What the browser tests and the page's benchmark share: finding a program on PATH and the
// browser (or a skip), a small static server for the built site (sending the .gz beside a file
// to a browser that takes gzip, as a compressing server does), copies and new builds of the
// site, the CPU time of the Chromium processes started here, and the tests' runner (check,
// test, until, finish).
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

function which(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir, name);
    try {
      fs.accessSync(p, fs.constants.X_OK);
      return p;
    } catch (e) {}
  }
  return null;
}

// ---- a tiny static server for the site ------------------------------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream',
                '.svg': 'image/svg+xml', '.json': 'application/json', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };
// The site is served as a compressing server serves it: the .gz make web writes beside a
// file, to a browser that takes gzip. `server.bytes` counts the bytes of the bodies sent,
// `server.hidden` holds names answered 404, as a site missing them would.
function serve(root) {
  const server = http.createServer((req, res) => {
    const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep) || server.hidden.has(path.basename(file))) {
      res.writeHead(file.startsWith(root + path.sep) ? 404 : 403).end();
      return;
    }
    const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(file + '.gz');
    fs.readFile(gzip ? file + '.gz' : file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      // Asked again each time and answered 304 while unchanged, as the pages' own server does.
      let stamp = '';
      try { stamp = fs.statSync(file).mtime.toUTCString(); } catch (e) {}
      if (req.headers['if-modified-since'] === stamp) {
        res.writeHead(304).end();
        return;
      }
      const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                        'Last-Modified': stamp, 'Cache-Control': 'no-cache' };
      if (gzip) headers['Content-Encoding'] = 'gzip';
      res.writeHead(200, headers);
      server.bytes += data.length;
      res.end(data);
    });
  });
  server.bytes = 0;
  server.hidden = new Set();
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// CPU time (user + system, in seconds) of the browser processes this process started by type: the
// renderers, the GPU process and the browser process among the descendants of this process.
function chromiumTimes() {
  const hz = 100;
  const parent = {}, stats = {};
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent[pid] = fields[1];
      stats[pid] = (+fields[11] + +fields[12]) / hz;
    } catch (e) {}
  }
  const ours = (pid) => {
    for (let p = pid, n = 0; p && n < 20; p = parent[p], n++) if (+p === process.pid) return true;
    return false;
  };
  const out = { renderer: 0, gpu: 0, browser: 0 };
  for (const pid of Object.keys(stats)) {
    if (!ours(pid)) continue;
    let cmd = '';
    try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1'); } catch (e) { continue; }
    if (/--type=renderer/.test(cmd)) out.renderer += stats[pid];
    else if (/--type=gpu-process/.test(cmd)) out.gpu += stats[pid];
    else if (!/--type=/.test(cmd) && /chrom/.test(cmd.split('\0')[0])) out.browser += stats[pid];
  }
  return out;
}

// The names of the threads of the browser processes this process started (Chromium names
// its threads: a pad's polling thread among them).
function chromiumThreads() {
  const names = [], parent = {};
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      parent[pid] = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
    } catch (e) {}
  }
  const ours = (pid) => {
    for (let p = pid, n = 0; p && n < 20; p = parent[p], n++) if (+p === process.pid) return true;
    return false;
  };
  for (const pid of Object.keys(parent)) {
    if (!ours(pid)) continue;
    let cmd = '';
    try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1'); } catch (e) { continue; }
    if (!/chrom/.test(cmd.split('\0')[0])) continue;
    let tasks = [];
    try { tasks = fs.readdirSync(`/proc/${pid}/task`); } catch (e) { continue; }
    for (const t of tasks) {
      try { names.push(fs.readFileSync(`/proc/${pid}/task/${t}/comm`, 'latin1').trim()); } catch (e) {}
    }
  }
  return names;
}

// What a page test needs before it starts, or a skip (exit 0) that says what is missing: a
// chromium on PATH, the built site (`builtFile` in it) and playwright-core. Makes `outDir`.
function browserOrSkip(what, site, builtFile, outDir) {
  const skip = (why) => {
    console.log(`[  SKIPPED ] ${what}: ${why}`);
    process.exit(0);
  };
  const chromiumPath = which('chromium') || which('chromium-browser');
  if (!chromiumPath) skip('no chromium on PATH');
  if (!site || !fs.existsSync(path.join(site, builtFile))) skip('the pages are not built (make web)');
  let chromium;
  try {
    ({ chromium } = require('playwright-core'));
  } catch (e) {
    skip('playwright-core is not installed (npm install in tests/web)');
  }
  fs.mkdirSync(outDir, { recursive: true });
  return { chromium, chromiumPath };
}

// ---- the test runner the page tests use --------------------------------------------------
// A check that fails is counted and said; `test` runs one named case (ZK_WEB_ONLY=<regular
// expression> runs only the cases whose names match it; some build on the ones before them);
// `finish` says how many checks failed and ends the process with that outcome.
let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log(`  FAILED: ${what}`);
  }
  return ok;
}
// Some cases build on the ones before them, and whole-run checks are left out with a filter.
const only = process.env.ZK_WEB_ONLY ? new RegExp(process.env.ZK_WEB_ONLY) : null;
async function test(name, body) {
  if (only && !only.test(name)) return;
  console.log(`[ RUN      ] ${name}`);
  const before = failures;
  try {
    await body();
  } catch (e) {
    check(false, e.stack || String(e));
  }
  console.log(`${failures === before ? '[       OK ]' : '[  FAILED  ]'} ${name}`);
}
function finish(passed) {
  console.log(failures ? `${failures} check(s) failed` : passed);
  process.exit(failures ? 1 : 0);
}

// Shows the program's picture 1280 x 960 on the page whatever the window, as the measures of
// what a picture costs the browser want it.
async function showPicture1280(page) {
  await page.evaluate(() => {
    const c = document.getElementById('canvas');
    c.classList.add('fixed');
    c.style.width = '1280px';
    c.style.height = '960px';
  });
}

// A copy of the built site (without its compressed copies) in a folder of its own, so that a
// test can change it or put a new build in its place; and a new build of such a copy: a page
// file changed, and the worker written again as the build does.
function copySite(site) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zk-site-copy-'));
  for (const f of fs.readdirSync(site))
    if (!/\.(gz|br)$/.test(f) && fs.statSync(path.join(site, f)).isFile())
      fs.copyFileSync(path.join(site, f), path.join(folder, f));
  return folder;
}
function newBuild(folder, mark) {
  const sourceDir = path.resolve(__dirname, '..', '..');
  fs.appendFileSync(path.join(folder, 'zk.css'), `\n/* ${mark} */\n`);
  const r = spawnSync(path.join(sourceDir, 'scripts', 'site-worker.sh'),
                      [folder, path.join(sourceDir, 'web', 'sw.js')], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`site-worker.sh: ${r.stderr}`);
}

// Polls `probe` until it returns something true, for at most `ms`; returns its last value.
async function until(probe, ms = 10000) {
  const end = Date.now() + ms;
  let value;
  while (!(value = await probe()) && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
  return value;
}

module.exports = { which, browserOrSkip, serve, chromiumTimes, chromiumThreads, showPicture1280, check, test, finish,
                   until, only, copySite, newBuild };
