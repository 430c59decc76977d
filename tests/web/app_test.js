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
const zlib = require('zlib');
const { spawnSync } = require('child_process');

const [site, nativeBuild, outDir] = process.argv.slice(2).map((p) => p && path.resolve(p));
const { browserOrSkip, check, test, finish, until, copySite, newBuild } = require('./page_support');

const { chromium, chromiumPath } = browserOrSkip('app pages', site, 'sw.js', outDir);

async function started(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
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
    const folder = copySite(site);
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

  // ---- levels in a link ------------------------------------------------------------
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}${kBase}`;
  const b64url = (bytes) => Buffer.from(bytes).toString('base64url');
  const header = fs.readFileSync(path.join(nativeBuild, 'assets', 'zklevel.1')).subarray(0, 14);
  // One enemy that never fires, where the ship's shots reach it soon: cleared in seconds.
  const oneEnemy = Buffer.alloc(26);
  header.copy(oneEnemy);
  oneEnemy.writeUInt16LE(0xFFFF, 0);
  Buffer.from([0x88, 0, 0, 0, 0, 0x2C, 0x85, 0, 0, 0, 0, 0x40]).copy(oneEnemy, 14);  // x 150, y 20
  const gameFolder = (p) => p.evaluate(() => {
    const out = {};
    for (const n of Module.FS.readdir('/game'))
      if (/^zk/.test(n)) out[n] = Array.from(Module.FS.readFile('/game/' + n)).join(',');
    return out;
  });
  const keptRecords = (p) => p.evaluate(() => new Promise((resolve) => {
    const r = indexedDB.open('/saved');
    r.onsuccess = () => {
      const db = r.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve({});
      const out = {};
      const c = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      c.onsuccess = () => {
        if (!c.result) { db.close(); return resolve(out); }
        out[c.result.key] = Array.from(c.result.value.contents).join(',');
        c.result.continue();
      };
    };
  }));
  // A page of a fresh profile whose dialogs are answered from `answers` (true: OK) and noted.
  async function linkPage(answers = []) {
    const context = await launch(freshProfile());
    const page = context.pages()[0] || (await context.newPage());
    watch(page);
    page.dialogs = [];
    page.on('dialog', (d) => {
      page.dialogs.push(d.message());
      const yes = answers.length ? answers.shift() : false;
      if (yes) d.accept(); else d.dismiss();
    });
    return { context, page };
  }
  const sharedDone = (p) => p.waitForFunction(() => 'zkSharedDone' in window, null, { timeout: 30000 })
    .then(() => p.evaluate(() => window.zkSharedDone));

  await test('Links.LevelKeptByteForByteAndCopiedBack', async () => {
    const link = `${base}zkedit.html#level=${b64url(oneEnemy)}&n=42`;
    const { context, page } = await linkPage([true]);
    await started(page, link);
    check(await sharedDone(page) === 'zklevel.42', 'the level is kept as zklevel.42');
    check(JSON.stringify(page.dialogs) === JSON.stringify(['Keep the shared level as zklevel.42?']),
          `the question (${page.dialogs})`);
    const kept = (await keptRecords(page))['/saved/zklevel.42'];
    check(kept === Array.from(oneEnemy).join(','), 'zklevel.42 is in the storage byte for byte');
    check(!/#/.test(page.url()), `the address drops the link once it is taken (${page.url()})`);
    await page.selectOption('#files', 'zklevel.42');
    await page.click('#copylink');
    check(await page.evaluate(() => window.zkLastLink) === link, 'Copy link gives the same link back');
    await page.screenshot({ path: path.join(outDir, 'link-kept.png') });
    await context.close();
  });

  await test('Links.TheHighestLevelNumberIsKept', async () => {
    const { context, page } = await linkPage([true]);
    await started(page, `${base}zkedit.html#level=${b64url(oneEnemy)}&n=65535`);
    check(await sharedDone(page) === 'zklevel.65535', 'the level is kept as zklevel.65535');
    check((await keptRecords(page))['/saved/zklevel.65535'] === Array.from(oneEnemy).join(','),
          'zklevel.65535 is in the storage byte for byte');
    await context.close();
  });

  await test('Links.ReplaceDeclinedOffersAFreeNumber', async () => {
    const { context, page } = await linkPage([false, true]);
    await started(page, `${base}zkedit.html#level=${b64url(oneEnemy)}&n=1`);
    const before = (await gameFolder(page))['zklevel.1'];
    const name = await sharedDone(page);
    check(page.dialogs[0] === 'zklevel.1 is already in this browser. Replace it with the shared level?' &&
          /^Keep the shared level as zklevel\.\d+\?$/.test(page.dialogs[1] || ''), `the questions (${page.dialogs})`);
    const folder = await gameFolder(page);
    check(name && name !== 'zklevel.1' && page.dialogs[1] === `Keep the shared level as ${name}?` &&
          folder[name] === Array.from(oneEnemy).join(','), `kept under the free number offered (${name})`);
    check(folder['zklevel.1'] === before, 'zklevel.1 is as it was');
    await context.close();
  });

  await test('Links.BadLinksKeepNothing', async () => {
    // The level is a valid 26-byte one, so only the link's writing can be at fault: its 35
    // characters end in one that carries two spare bits.
    const text = b64url(oneEnemy);
    const spare = text.slice(0, -1) + 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_'[
      'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_'.indexOf(text.slice(-1)) + 1];
    const cases = [
      ['not base64url', `level=${text}*&n=3`],
      ['padded', `level=${text}=&n=3`],
      ['bits past the last byte', `level=${spare}&n=3`],
      ['no number', `level=${text}`],
      ['a leading zero', `level=${text}&n=03`],
      ['beyond 16 bits', `level=${text}&n=65536`],
      ['cut short', `level=${text.slice(0, 33)}&n=3`],
      ['a size no level has', `level=${b64url(oneEnemy.subarray(0, 20))}&n=3`],
    ];
    const { context, page } = await linkPage([true, true, true]);
    for (const [what, fragment] of cases) {
      await started(page, `${base}zkedit.html?${what.replace(/ /g, '-')}#${fragment}`);
      const before = await keptRecords(page);
      check(await sharedDone(page) === null, `${what}: nothing is kept`);
      const note = await page.locator('#filenote').textContent();
      check(/^This link's level cannot be used: [^\n]+\.$/.test(note), `${what}: one line says so (${note})`);
      check(JSON.stringify(await keptRecords(page)) === JSON.stringify(before), `${what}: the storage is unchanged`);
    }
    check(page.dialogs.length === 0, `no link asked anything (${page.dialogs})`);
    await context.close();
  });

  await test('Upload.ChoosesTheNumber', async () => {
    // [file name, the answers to the dialogs in turn (true: OK, a string: typed), kept as]
    const cases = [
      ['zklevel (1).1', [null], 'zklevel.9'],      // the free number suggested, taken as it is
      ['ZKLEVEL.1', ['77'], 'zklevel.77'],
      ['castle.lvl', [false], null],               // the question declined
      ['castle.lvl', ['0123'], null],              // not a level number
      ['zklevel.3', [false, '78'], 'zklevel.78'],  // not over zklevel.3: under another number
      ['zklevel.4', [true], 'zklevel.4'],          // over it
    ];
    const { context, page } = await linkPage();
    await started(page, `${base}zkedit.html`);
    page.removeAllListeners('dialog');
    for (const [fileName, answers, keptAs] of cases) {
      const asked = [];
      const answer = (d) => {
        asked.push(d.message());
        const a = answers.shift();
        if (a === false) d.dismiss();
        else if (typeof a === 'string') d.accept(a);
        else d.accept(d.defaultValue());  // a prompt's suggestion taken as it stands
      };
      page.on('dialog', answer);
      const before = await gameFolder(page);
      await page.evaluate(([n, b]) => window.zkUpload(n, new Uint8Array(b)), [fileName, Array.from(oneEnemy)]);
      page.off('dialog', answer);
      const after = await gameFolder(page);
      const changed = Object.keys(after).filter((n) => after[n] !== before[n]);
      check(JSON.stringify(changed) === JSON.stringify(keptAs ? [keptAs] : []),
            `${fileName}: kept as ${keptAs} (changed: ${changed}; asked: ${asked.join(' / ')})`);
      if (/\(1\)/.test(fileName))
        check(/^zklevel \(1\)\.1: which number\? A free one is 9\.$/.test(asked[0]), `the question (${asked[0]})`);
    }
    await page.screenshot({ path: path.join(outDir, 'upload-number.png') });
    await context.close();
  });

  // The same play natively and in the page: the level alone ends at its congratulations.
  const playScript = 'wait 1200\ntap Return\npress Left Ctrl\nwait 7500\nshot end.png\n';
  function nativeLevelRun(script, level) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zk-app-native-'));
    const assets = path.join(nativeBuild, 'assets');
    for (const f of fs.readdirSync(assets))
      if (/\.pcx$|^zklevel\.\d+$/.test(f)) fs.copyFileSync(path.join(assets, f), path.join(folder, f));
    fs.writeFileSync(path.join(folder, 'script.txt'), script);
    fs.writeFileSync(path.join(folder, 'shared.lvl'), level);
    const exe = path.join(nativeBuild, 'src', 'game', 'zkgame');
    const run = spawnSync(exe, ['--headless', 'script.txt', '--level', 'shared.lvl'], { cwd: folder });
    return { folder, run };
  }
  // Whether two PNGs show the same pixels, decoded by the browser.
  const samePictures = (p, a, b) => p.evaluate(async ([a, b]) => {
    const pixels = async (b64) => {
      const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))]));
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = c.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      return Array.from(ctx.getImageData(0, 0, c.width, c.height).data).join(',');
    };
    return (await pixels(a)) === (await pixels(b));
  }, [a, b]);

  await test('Links.GamePagePlaysTheLevelAloneAsNatively', async () => {
    const native = nativeLevelRun(playScript, oneEnemy);
    check(native.run.status === 124, `the native run (${native.run.status} ${native.run.stderr})`);
    const { context, page } = await linkPage([true]);
    await page.goto(`${base}zkgame.html?script=${encodeURIComponent(playScript)}#level=${b64url(oneEnemy)}&n=5`);
    await page.waitForFunction(() => window.zkResult, null, { timeout: 60000 });
    const result = await page.evaluate(() => window.zkResult);
    const shot = result.files['end.png'];
    check(shot && await samePictures(page, shot, fs.readFileSync(path.join(native.folder, 'end.png')).toString('base64')),
          'the page ends the shared level on the same screen as zkgame --level (its congratulations)');
    fs.rmSync(native.folder, { recursive: true, force: true });

    // Played by hand: the player's own levels are neither played nor changed.
    await started(page, `${base}zkgame.html`);
    await page.evaluate((bytes) => window.zkUpload('zklevel.1', new Uint8Array(bytes)),
                        Array.from(Buffer.concat([header, Buffer.alloc(24)])));
    await page.waitForTimeout(500);
    const files = await gameFolder(page), kept = await keptRecords(page);
    // Opened over the running page, as a link clicked in another tab is.
    await page.evaluate((hash) => { location.hash = hash; }, `level=${b64url(oneEnemy)}&n=5`);
    await page.waitForFunction(() => window.zkState === 'running' && 'zkSharedPlayed' in window, null, { timeout: 30000 });
    check(await page.evaluate(() => window.zkSharedPlayed) === true, 'the link is played');
    check(/^Playing the shared level/.test(await page.locator('#shared').textContent()), 'the page says what it plays');
    const overlay = await page.evaluate(() => {
      const folder = Module.FS.readdir('/tmp').find((n) => /^zkgame-level-/.test(n));
      return folder ? Array.from(Module.FS.readFile('/tmp/' + folder + '/zklevel.1')).join(',') : null;
    });
    check(overlay === Array.from(oneEnemy).join(','), 'the game reads the shared level from a folder of its own');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(2000);
    await page.screenshot({ path: path.join(outDir, 'link-game.png') });
    check(JSON.stringify(await gameFolder(page)) === JSON.stringify(files), "the game folder is the player's as it was");
    check(JSON.stringify(await keptRecords(page)) === JSON.stringify(kept), 'the storage is as it was');
    await context.close();
  });
  await test('Replay.RecordedNativelyReplaysInThePageToTheSameLastScreen', async () => {
    // A play recorded by the native host (its headless one records as the window does)...
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zk-app-native-record-'));
    const assets = path.join(nativeBuild, 'assets');
    for (const f of fs.readdirSync(assets))
      if (/\.pcx$|^zklevel\.\d+$/.test(f)) fs.copyFileSync(path.join(assets, f), path.join(folder, f));
    fs.writeFileSync(path.join(folder, 'play.txt'),
                     'wait 1000\ntap Return\nwait 1200\npress Left\nwait 400\nrelease Left\n' +
                     'press Left Ctrl\nwait 700\nrelease Left Ctrl\nwait 300\n');
    const exe = path.join(nativeBuild, 'src', 'game', 'zkgame');
    const recorded = spawnSync(exe, ['--headless', 'play.txt', '--record', 'rec.txt'], { cwd: folder, encoding: 'latin1' });
    check(recorded.status === 124 && fs.existsSync(path.join(folder, 'rec.txt')),
          `the native recording (${recorded.status}: ${recorded.stderr})`);
    const recording = fs.existsSync(path.join(folder, 'rec.txt')) ? fs.readFileSync(path.join(folder, 'rec.txt'), 'latin1') : '';
    // ...its last screen natively, just past the recording's last moment...
    fs.writeFileSync(path.join(folder, 'again.txt'), recording + 'wait 0.001\nshot end.png\n');
    const again = spawnSync(exe, ['--headless', 'again.txt'], { cwd: folder, encoding: 'latin1' });
    check(again.status === 124 && fs.existsSync(path.join(folder, 'end.png')), `the native replay (${again.status}: ${again.stderr})`);
    // ...and the page's, from a link as the page's own Stop makes one: the same pixels.
    const link = `${base}zkgame.html#replay=` +
                 zlib.gzipSync(JSON.stringify({ recording, files: {} })).toString('base64url');
    const b = await linkPage();
    await b.page.goto(link);
    await b.page.waitForFunction(() => window.zkExitStatus !== undefined, null, { timeout: 60000 });
    check(await b.page.evaluate(() => window.zkExitStatus) === 124, 'the page\'s replay runs to its end');
    const replayed = await b.page.evaluate(() => document.getElementById('canvas').toDataURL('image/png').split(',')[1]);
    fs.writeFileSync(path.join(outDir, 'native-recording-page-end.png'), Buffer.from(replayed, 'base64'));
    check(fs.existsSync(path.join(folder, 'end.png')) &&
          await samePictures(b.page, replayed, fs.readFileSync(path.join(folder, 'end.png')).toString('base64')),
          'the page ends on the native replay\'s last screen, pixel for pixel');
    await b.context.close();
    fs.rmSync(folder, { recursive: true, force: true });
  });
  await test('Replay.RecordedPlayInALinkReplaysToTheSameLastScreen', async () => {
    // Recorded in one profile on the player's own first level, with the player's keys...
    const mine = Buffer.from(oneEnemy);
    mine.writeUInt16LE(1, 14 + 6 + 4);  // the enemy a little lower: not the shipped level, not the link's
    const a = await linkPage([true]);
    await started(a.page, `${base}zkgame.html`);
    check(await a.page.evaluate((b) => window.zkUpload('zklevel.1', new Uint8Array(b)), Array.from(mine)),
          'the player\'s own zklevel.1');
    await a.page.click('#record');
    await a.page.waitForURL(/\?record$/);
    await a.page.waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
    await a.page.waitForTimeout(1000);
    await a.page.keyboard.press('Enter');
    await a.page.waitForTimeout(1200);
    await a.page.keyboard.down('ArrowLeft');
    await a.page.waitForTimeout(400);
    await a.page.keyboard.up('ArrowLeft');
    await a.page.keyboard.down('ControlLeft');
    await a.page.waitForTimeout(700);
    await a.page.keyboard.up('ControlLeft');
    await a.page.waitForTimeout(300);
    await a.page.click('#record');
    await a.page.waitForFunction(() => window.zkReplayLink, null, { timeout: 15000 });
    const link = await a.page.evaluate(() => window.zkReplayLink);
    fs.writeFileSync(path.join(outDir, 'replay-link.txt'), link);
    await a.page.screenshot({ path: path.join(outDir, 'replay-recorded.png') });
    await a.context.close();
    check(link.startsWith(`${base}zkgame.html#replay=`), `the link (${link.slice(0, 80)}…)`);
    const play = JSON.parse(zlib.gunzipSync(Buffer.from(link.split('#replay=')[1], 'base64url')));
    check(JSON.stringify(Object.keys(play.files)) === JSON.stringify(['zklevel.1']) &&
          Buffer.from(play.files['zklevel.1'], 'base64').equals(mine),
          `the player's level goes with the play, the shipped files do not (${Object.keys(play.files)})`);
    check(/press Left/.test(play.recording) && !/^close$/m.test(play.recording), 'the recording holds the keys, up to Stop');

    // ...replayed in a fresh profile, where zklevel.1 is the game's own.
    const b = await linkPage();
    await b.page.goto(link);
    await b.page.waitForFunction(() => window.zkExitStatus !== undefined, null, { timeout: 60000 });
    check(await b.page.evaluate(() => window.zkExitStatus) === 124, 'the replay runs to its end');
    const said = await b.page.locator('#shared').textContent();
    check(/^The replay has ended, after [0-9.]+ s/.test(said), `the page says where the replay ends (${said})`);
    const status = await b.page.locator('#status').textContent();
    check(status === 'The replay has ended. Restart plays it again.', `the line under the screen (${status})`);
    await b.page.screenshot({ path: path.join(outDir, 'replay-ended.png') });
    const replayed = await b.page.evaluate(() => document.getElementById('canvas').toDataURL('image/png').split(',')[1]);
    check(JSON.stringify(await gameFolder(b.page)) === JSON.stringify(await b.page.evaluate(() => {
      const out = {};
      for (const n of Module.FS.readdir('/assets')) if (/^zk/.test(n)) out[n] = Array.from(Module.FS.readFile('/assets/' + n)).join(',');
      return out;
    })), "the fresh profile's own folder is untouched: the game's files only");

    // The same recording natively, with the carried level in the game folder: the same screen.
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zk-app-replay-'));
    const assets = path.join(nativeBuild, 'assets');
    for (const f of fs.readdirSync(assets))
      if (/\.pcx$|^zklevel\.\d+$/.test(f)) fs.copyFileSync(path.join(assets, f), path.join(folder, f));
    for (const [n, data] of Object.entries(play.files)) fs.writeFileSync(path.join(folder, n), Buffer.from(data, 'base64'));
    // Stop reached the program at the recording's last moment, after what the machine did
    // at that moment: the shot is taken just past it.
    fs.writeFileSync(path.join(folder, 'play.txt'), play.recording + 'wait 0.001\nshot end.png\n');
    const run = spawnSync(path.join(nativeBuild, 'src', 'game', 'zkgame'), ['--headless', 'play.txt'],
                          { cwd: folder, encoding: 'latin1' });
    check(run.status === 124 && !/differ|changed/.test(run.stderr), `the native replay (${run.status}: ${run.stderr})`);
    fs.writeFileSync(path.join(outDir, 'replay-page-end.png'), Buffer.from(replayed, 'base64'));
    if (fs.existsSync(path.join(folder, 'end.png'))) fs.copyFileSync(path.join(folder, 'end.png'), path.join(outDir, 'replay-native-end.png'));
    check(fs.existsSync(path.join(folder, 'end.png')) &&
          await samePictures(b.page, replayed, fs.readFileSync(path.join(folder, 'end.png')).toString('base64')),
          'the page\'s replay ends on the native replay\'s last screen, pixel for pixel');
    fs.rmSync(folder, { recursive: true, force: true });
    await b.context.close();
  });
  await server.shut();

  check(errors.length === 0, `no errors in the pages: ${errors.join('; ')}`);
  finish('all checks passed');
})();
