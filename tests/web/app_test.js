// The site as an installed app, in headless Chromium: its manifest and installability, both
// pages starting with the network gone after one visit, a new build offered while the old
// page runs on (and a server caught halfway through an update offering nothing), and the
// browser asked to keep the levels at the first save. The site is served from a sub-path.
//
//   node app_test.js SITE NATIVE_BUILD OUT
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const [site, nativeBuild, outDir] = process.argv.slice(2).map((p) => p && path.resolve(p));
const { which } = require('./page_support');

function skip(why) {
  console.log(`[  SKIPPED ] app pages: ${why}`);
  process.exit(0);
}
const chromiumPath = which('chromium') || which('chromium-browser');
if (!chromiumPath) skip('no chromium on PATH');
if (!site || !fs.existsSync(path.join(site, 'sw.js'))) skip('the pages are not built (make web)');
let chromium;
try {
  ({ chromium } = require('playwright-core'));
} catch (e) {
  skip('playwright-core is not installed (npm install in tests/web)');
}
fs.mkdirSync(outDir, { recursive: true });

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log(`  FAILED: ${what}`);
  }
  return ok;
}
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
async function until(probe, ms = 10000) {
  const end = Date.now() + ms;
  let value;
  while (!(value = await probe()) && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
  return value;
}
async function started(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
}

// A copy of the site in a folder of its own, so that a test can put a new build in its place.
function copySite() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zk-app-site-'));
  for (const f of fs.readdirSync(site))
    if (!/\.(gz|br)$/.test(f) && fs.statSync(path.join(site, f)).isFile())
      fs.copyFileSync(path.join(site, f), path.join(folder, f));
  return folder;
}
// A new build of the copy: a page file changed, and the worker written again as the build does.
const sourceDir = path.resolve(__dirname, '..', '..');
function newBuild(folder, mark) {
  fs.appendFileSync(path.join(folder, 'zk.css'), `\n/* ${mark} */\n`);
  const r = spawnSync(path.join(sourceDir, 'scripts', 'site-worker.sh'),
                      [folder, path.join(sourceDir, 'web', 'sw.js')], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`site-worker.sh: ${r.stderr}`);
}

// A static server for one folder under a sub-path, as a site is often put up.
const kBase = '/games/zk/';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };
function serve(root) {
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    const pathname = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (!pathname.startsWith(kBase)) return res.writeHead(404).end();
    const name = pathname.slice(kBase.length) || 'index.html';
    if (name.includes('/')) return res.writeHead(404).end();
    fs.readFile(path.join(server.root, name), (err, data) => {
      if (err) return res.writeHead(404).end();
      res.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  server.root = root;
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  server.shut = () => new Promise((resolve) => {
    for (const s of sockets) s.destroy();
    server.close(resolve);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const launch = (profile) => chromium.launchPersistentContext(profile, {
  executablePath: chromiumPath,
  headless: true,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'],
  viewport: { width: 960, height: 820 },
});
const freshProfile = () => fs.mkdtempSync(path.join(os.tmpdir(), 'zk-app-profile-'));
// The service worker serves the pages: the page at `url` is controlled by it.
async function controlled(page) {
  return until(() => page.evaluate(() => !!navigator.serviceWorker.controller), 15000);
}
async function workerReady(page) {
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
}

(async () => {
  const errors = [];
  const watch = (p) => p.on('pageerror', (e) => errors.push(e.message));

  await test('App.ManifestAndInstallable', async () => {
    const server = await serve(site);
    const base = `http://127.0.0.1:${server.address().port}${kBase}`;
    const context = await launch(freshProfile());
    const page = context.pages()[0] || (await context.newPage());
    watch(page);
    await page.goto(base);
    await workerReady(page);
    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    check(manifest.errors.length === 0, `the manifest has no errors: ${JSON.stringify(manifest.errors)}`);
    check(manifest.url === `${base}zk.webmanifest`, `the manifest is the site's (${manifest.url})`);
    const data = JSON.parse(manifest.data);
    check(data.name === 'Zarvo Krenith' && data.display === 'standalone' && data.orientation === 'landscape',
          `name, display and orientation (${manifest.data})`);
    // Every icon it names is there, a PNG of the size it claims.
    for (const icon of data.icons) {
      const r = await page.request.get(new URL(icon.src, base).href);
      const png = await r.body();
      const side = +icon.sizes.split('x')[0];
      check(r.ok() && png.readUInt32BE(16) === side && png.readUInt32BE(20) === side,
            `${icon.src} is a ${icon.sizes} PNG`);
    }
    let problems = null;
    await until(async () => {
      problems = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors;
      return problems.length === 0;
    }, 15000);
    check(problems.length === 0, `Chromium finds it installable: ${JSON.stringify(problems)}`);
    await context.close();
    await server.shut();
  });

  await test('App.BothPagesStartOffline', async () => {
    const server = await serve(site);
    const base = `http://127.0.0.1:${server.address().port}${kBase}`;
    const context = await launch(freshProfile());
    const page = context.pages()[0] || (await context.newPage());
    watch(page);
    await page.goto(base);  // one visit, of the start page only
    await workerReady(page);
    // Wait for the cache to be whole: the worker is active once its install kept every file.
    await until(() => page.evaluate(() => navigator.serviceWorker.ready.then((r) => !!r.active)));
    await server.shut();  // no server at all
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
                   { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    for (const program of ['zkgame', 'zkedit']) {
      await started(page, `${base}${program}.html`);
      await page.waitForTimeout(1200);
      const lit = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 0) n++;
        return n;
      });
      check(lit > 2000, `${program} starts and draws with the network off (${lit} pixels lit)`);
      await page.screenshot({ path: path.join(outDir, `offline-${program}.png`) });
    }
    await context.close();
  });

  await test('App.NewBuildOfferedOldPageRuns', async () => {
    const folder = copySite();
    const server = await serve(folder);
    const base = `http://127.0.0.1:${server.address().port}${kBase}`;
    const context = await launch(freshProfile());
    const page = context.pages()[0] || (await context.newPage());
    watch(page);
    await page.goto(`${base}zkgame.html`);
    await workerReady(page);
    await started(page, `${base}zkgame.html`);  // the second load is the worker's
    check(await controlled(page), 'the page is served by the worker');
    const cssOf = () => page.evaluate(() => fetch('zk.css').then((r) => r.text()));
    const versions = () => page.evaluate(() => caches.keys());
    const update = () => page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()).catch((e) => String(e)));
    const offered = () => page.locator('#update').count();
    const before = await versions();

    // Halfway through an update: the new worker is up, one file is neither old nor new.
    newBuild(folder, 'zk-mark-two');
    fs.appendFileSync(path.join(folder, 'zk.css'), '/* a file of no version */\n');
    await update();
    await page.waitForTimeout(2500);
    check(await offered() === 0, 'a half-updated server offers no new version');
    check(JSON.stringify(await versions()) === JSON.stringify(before),
          `no cache of a mixed version is kept (${await versions()})`);

    // The update whole: offered, and the old page goes on meanwhile.
    newBuild(folder, 'zk-mark-three');
    await update();
    check(await until(async () => await offered() === 1, 15000), 'the new version is offered');
    check(await page.locator('#update').textContent() === 'A new version is ready: reload',
          `the offer's words (${await page.locator('#update').textContent()})`);
    await page.screenshot({ path: path.join(outDir, 'app-update.png') });
    const css = await cssOf();
    check(!/zk-mark/.test(css), 'the old page still gets the old version\'s files');
    check(await page.evaluate(() => window.zkState) === 'running', 'the old page keeps running');
    await page.keyboard.press('Enter');  // the game still takes keys: the menu starts a level
    await page.waitForTimeout(800);
    check(await page.evaluate(() => window.zkState) === 'running', 'the old page still runs after a key');

    await Promise.all([page.waitForNavigation(), page.click('#update button')]);
    await page.waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
    check(/zk-mark-three/.test(await cssOf()), 'after reload the page has the new version');
    check(await offered() === 0, 'nothing is offered once the new version runs');
    const after = await versions();
    check(after.length === 1 && !before.includes(after[0]), `only the new version is kept (${after})`);
    await context.close();
    await server.shut();
    fs.rmSync(folder, { recursive: true, force: true });
  });

  await test('Storage.KeptAskedAtTheFirstSave', async () => {
    const server = await serve(site);
    const base = `http://127.0.0.1:${server.address().port}${kBase}`;
    const level = Buffer.alloc(26);
    fs.readFileSync(path.join(nativeBuild, 'assets', 'zklevel.1')).copy(level, 0, 0, 14);
    for (const [granted, words] of [
      [true, 'Your levels are kept'],
      [false, 'The browser may clear these levels when space runs short: Download keeps a copy']]) {
      const context = await launch(freshProfile());
      // The browser's answer, chosen here; the page's questions, counted.
      await context.addInitScript((answer) => {
        window.zkPersistAsked = 0;
        navigator.storage.persisted = () => Promise.resolve(false);
        navigator.storage.persist = () => { window.zkPersistAsked++; return Promise.resolve(answer); };
      }, granted);
      const page = context.pages()[0] || (await context.newPage());
      watch(page);
      page.on('dialog', (d) => d.accept());
      await started(page, `${base}zkedit.html`);
      await page.waitForTimeout(500);
      check(await page.evaluate(() => window.zkPersistAsked) === 0, 'nothing is asked before a save');
      await page.evaluate((bytes) => window.zkUpload('zklevel.7', new Uint8Array(bytes)), Array.from(level));
      await page.evaluate((bytes) => window.zkUpload('zklevel.8', new Uint8Array(bytes)), Array.from(level));
      await until(async () => (await page.locator('#storage').textContent()) !== '');
      check(await page.evaluate(() => window.zkPersistAsked) === 1, 'the browser is asked once, at the first save');
      check(await page.locator('#storage').textContent() === words,
            `granted ${granted}: the storage line (${await page.locator('#storage').textContent()})`);
      if (granted) await page.screenshot({ path: path.join(outDir, 'storage-kept.png') });
      await context.close();
    }
    await server.shut();
  });

  check(errors.length === 0, `no errors in the pages: ${errors.join('; ')}`);
  console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
  process.exit(failures ? 1 : 0);
})();
