// What a shared level or play meets on the pages, and how the site holds up, in headless
// Chromium: a level tried in the hidden module before it is kept (and marked when kept after a
// warning), a link holding a play and a level started once, plays of the other program
// refused, a cleared offline copy filled again, an update taken in one of two tabs, the bytes
// of a first visit with the worker, failures said in one plain line with a working Restart,
// and a phone held sideways.
//
//   node site_test.js SITE NATIVE_BUILD OUT
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const [site, nativeBuild, outDir] = process.argv.slice(2).map((p) => p && path.resolve(p));
const { browserOrSkip, serve, check, test, finish, until, copySite, newBuild } = require('./page_support');
const { chromium, chromiumPath } = browserOrSkip('site pages', site, 'sw.js', outDir);

const launch = (options = {}) => chromium.launchPersistentContext(
  fs.mkdtempSync(path.join(os.tmpdir(), 'zk-site-profile-')), Object.assign({
    executablePath: chromiumPath,
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'],
    viewport: { width: 960, height: 820 },
  }, options));
async function opened(context) {
  const page = context.pages()[0] || (await context.newPage());
  page.on('pageerror', (e) => errors.push(e.message));
  return page;
}
const errors = [];
async function started(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
}
const b64url = (bytes) => Buffer.from(bytes).toString('base64url');
const asset = (name) => fs.readFileSync(path.join(nativeBuild, 'assets', name));
// The first level's header with an enemy firing at every chance, and 200 of its first enemy:
// natively, the shots fill the heap within two seconds (run-time error 203).
function shotsFillTheMemory() {
  const one = asset('zklevel.1');
  const header = Buffer.from(one.subarray(0, 14));
  header.writeUInt16LE(0, 0);
  return Buffer.concat([header, ...Array(200).fill(one.subarray(14, 26))]);
}
const playLink = (play) => b64url(zlib.gzipSync(Buffer.from(JSON.stringify(play))));
// How many files of the site the worker's caches hold, each, and how many it keeps at once
// (all but the app's icons, kept when the browser installs the app).
const siteFiles = (folder) => fs.readdirSync(folder).filter((f) => !/\.(gz|br)$/.test(f) && f !== 'sw.js' &&
                                                                   !/^zk-icon-/.test(f)).length;
const cached = (page) => page.evaluate(() => caches.keys().then((names) =>
  Promise.all(names.map((n) => caches.open(n).then((c) => c.keys())
    .then((k) => k.filter((r) => !/\/zk-icon-[^/]*$/.test(r.url)).length)))));

(async () => {
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}/`;

  await test('Trial.LevelThatFillsTheMemoryKeptOnlyAfterTheWarningAndMarked', async () => {
    const context = await launch();
    const page = await opened(context);
    const link = `${base}zkedit.html#level=${b64url(shotsFillTheMemory())}&n=77`;
    const asked = [];
    let answer = false;
    page.on('dialog', (d) => { asked.push(d.message()); answer ? d.accept() : d.dismiss(); });
    await started(page, link);
    await page.waitForFunction(() => window.zkSharedDone, null, { timeout: 30000 });
    check(await page.evaluate(() => window.zkSharedDone) === null, 'declined after the warning: nothing kept');
    const said = asked[0] || '';
    const m = /^This level ends the game with run-time error 203 after ([0-9.]+) s of play \(too many shots for the memory\)\. Keep the shared level as zklevel\.77 anyway\?$/.exec(said);
    check(m && +m[1] > 0 && +m[1] < 5, `the warning says what a player meets (${said})`);
    check(!(await page.evaluate(() => Module.FS.analyzePath('/game/zklevel.77').exists)), 'zklevel.77 is not there');
    check(await until(() => page.evaluate(() => document.querySelectorAll('iframe').length === 0)),
          'no hidden run is left once the trial has ended');
    answer = true;
    await page.goto('about:blank');
    await started(page, link);
    await page.waitForFunction(() => window.zkSharedDone, null, { timeout: 30000 });
    check(await page.evaluate(() => window.zkSharedDone.then((n) => n)) === 'zklevel.77', 'kept after the warning');
    const option = await page.locator('#files option[value="zklevel.77"]').textContent();
    check(/\u26a0 ends with run-time error 203/.test(option), `the list marks it (${option})`);
    await page.reload();
    await page.waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
    await page.evaluate(() => document.getElementById('files').dispatchEvent(new Event('focus')));
    check(/\u26a0/.test(await page.locator('#files option[value="zklevel.77"]').textContent()),
          'the mark stays after a reload');
    await page.screenshot({ path: path.join(outDir, 'trial-marked.png') });
    // On the game's page the same link is tried before it is played; declined, the game starts as always.
    asked.length = 0;
    answer = false;
    await page.goto('about:blank');
    await started(page, link.replace('zkedit.html', 'zkgame.html'));
    check(/^This level ends the game with run-time error 203 .* Play it anyway\?$/.test(asked[0] || ''),
          `the game's page asks first (${asked[0]})`);
    check(await page.evaluate(() => window.zkSharedPlayed) === false, 'declined, the shared level is not played');
    await context.close();
  });

  await test('Trial.HeaderOnlyLevelTakenWithItsWarning', async () => {
    const context = await launch();
    const page = await opened(context);
    const asked = [];
    page.on('dialog', (d) => { asked.push(d.message()); d.accept(); });
    await started(page, `${base}zkgame.html`);
    const header = Array.from(asset('zklevel.1').subarray(0, 14));
    check(await page.evaluate((b) => window.zkUpload('zklevel.78', new Uint8Array(b)), header), 'taken');
    check(asked[0] === 'This level has no enemies: it never ends by itself; Esc ends it. Keep zklevel.78 anyway?',
          `with its warning (${asked[0]})`);
    check(/\u26a0 never ends by itself/.test(await page.locator('#files option[value="zklevel.78"]').textContent()),
          'and marked in the list');
    check(JSON.stringify(await page.evaluate(() => Array.from(Module.FS.readFile('/game/zklevel.78')))) ===
          JSON.stringify(header), 'byte for byte');
    await context.close();
  });

  await test('Links.ReplayAndLevelStartOnce', async () => {
    const context = await launch();
    const page = await opened(context);
    const play = playLink({ program: 'zkgame', recording: 'wait 1000\ntap Return\nwait 1500\n', files: {} });
    await page.goto(`${base}zkgame.html#replay=${play}&level=${b64url(asset('zklevel.2'))}&n=5`);
    await page.waitForFunction(() => window.zkExitStatus !== undefined, null, { timeout: 30000 });
    check(await page.locator('#shared').count() === 1, 'one line about the link');
    check(await page.evaluate(() => window.zkSharedPlayed) === undefined, 'the play wins: the level is left aside');
    const status = await page.locator('#status').textContent();
    check(status === 'The replay has ended. Restart plays it again.', `the replay's end (${status})`);
    check(errors.length === 0, `no trap, no error (${errors.join('; ')})`);
    await context.close();
  });

  await test('Replay.PlaysOfTheOtherProgramAndWithoutARecordingRefused', async () => {
    const context = await launch();
    const page = await opened(context);
    const editorPlay = playLink({ program: 'zkedit', recording: 'wait 1000\ntap Down\nwait 500\n', files: {} });
    const cases = [
      ['zkgame', editorPlay, 'This link\'s play cannot be replayed: it is a play of the level editor: open it on the editor\'s page (zkedit.html).'],
      ['zkgame', playLink({ program: 'zkgame', recording: '', files: {} }), 'This link\'s play cannot be replayed: it holds no recording.'],
      ['zkedit', playLink({ files: {} }), 'This link\'s play cannot be replayed: it holds no recording.'],
    ];
    for (const [program, play, want] of cases) {
      await started(page, `${base}${program}.html#replay=${play}`);
      const said = await page.locator('#shared').textContent();
      check(said === want, `${program}: ${said}`);
    }
    // The editor's page replays the editor's play.
    await page.goto('about:blank');
    await page.goto(`${base}zkedit.html#replay=${editorPlay}`);
    await page.waitForFunction(() => window.zkExitStatus !== undefined, null, { timeout: 30000 });
    const status = await page.locator('#status').textContent();
    check(status === 'The replay has ended. Restart plays it again.', `the editor replays its play (${status})`);
    await context.close();
  });

  await test('Failures.OnePlainLineAndAWorkingRestart', async () => {
    const context = await launch({ serviceWorkers: 'block' });
    const page = await opened(context);
    const line = () => page.locator('#status').textContent();
    const restarts = async () => {
      check(await page.locator('#restart').isVisible(), 'Restart is shown');
      await Promise.all([page.waitForNavigation(), page.click('#restart')]);
      return page.waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 }).then(() => true, () => false);
    };
    const cases = [['zkpages.data', 'This site is incomplete: zkpages.data is missing on the server. Restart starts it again.'],
                   ['zk-share.js', 'This site is incomplete: zk-share.js is missing on the server. Restart starts it again.'],
                   ['zk.js', 'This site is incomplete: zk.js is missing on the server. Restart starts it again.']];
    for (const [file, want] of cases) {
      server.hidden.add(file);
      await page.goto(`${base}zkgame.html`);
      await until(async () => (await line()) === want);
      check((await line()) === want, `${file} missing: ${await line()}`);
      server.hidden.clear();
      check(await restarts(), `${file}: Restart starts the game once the file is back`);
    }
    // A page's own code that throws in a display frame stops the program and says so.
    await page.evaluate(() => {
      Module.zkPacing = { interval: 16, frames: 0, get frameAt() { throw new Error('thrown in a display frame'); } };
    });
    await page.waitForFunction(() => window.zkState === 'failed', null, { timeout: 10000 });
    const said = await line();
    check(said === 'The program has stopped: the page itself went wrong while it ran. Your saved levels are kept. Restart starts it again.',
          `a thrown frame callback: ${said}`);
    await page.screenshot({ path: path.join(outDir, 'failure-frame.png') });
    check(await restarts(), 'Restart starts the game again');
    await context.close();
    // The module's code or glue cut short (the build's sizes gone too): the file named, no
    // compiler's words.
    for (const file of ['zkpages.wasm', 'zkpages.js']) {
      const folder = copySite(site);
      fs.truncateSync(path.join(folder, file), fs.statSync(path.join(folder, file)).size - 1000);
      fs.writeFileSync(path.join(folder, 'zk-sizes.json'), '{}');
      const cut = await serve(folder);
      const c2 = await launch({ serviceWorkers: 'block' });
      const p2 = await opened(c2);
      await p2.goto(`http://127.0.0.1:${cut.address().port}/zkgame.html`);
      await p2.waitForFunction(() => window.zkState === 'failed', null, { timeout: 30000 }).catch(() => {});
      const cutSaid = await p2.locator('#status').textContent();
      check(cutSaid === `This site is incomplete: ${file} is damaged on the server. Restart starts it again.`,
            `${file} cut short: ${cutSaid}`);
      await c2.close();
      cut.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
    errors.length = 0;
  });

  await test('Offline.ClearedCacheRefilledAtTheNextVisit', async () => {
    const own = await serve(site);
    const base = `http://127.0.0.1:${own.address().port}/`;
    const context = await launch();
    const page = await opened(context);
    const whole = siteFiles(site);
    await started(page, `${base}zkgame.html`);
    check(await until(async () => JSON.stringify(await cached(page)) === `[${whole}]`, 20000),
          `the first visit keeps the site (${await cached(page)} of ${whole})`);
    await page.evaluate(() => caches.keys().then((names) => Promise.all(names.map((n) => caches.delete(n)))));
    await started(page, `${base}zkgame.html`);
    check(await until(async () => JSON.stringify(await cached(page)) === `[${whole}]`, 20000),
          `the next visit online fills it again (${await cached(page)} of ${whole})`);
    own.close();
    own.closeAllConnections();  // no server at all
    await context.setOffline(true);
    await started(page, `${base}zkedit.html`).catch(() => {});
    check(await page.evaluate(() => window.zkState) === 'running', 'the editor starts offline afterwards');
    // Offline with a file gone from the cache: one line says so.
    await page.evaluate(() => caches.keys().then((n) => caches.open(n[0])).then((c) => c.delete('zkpages.data')));
    await page.goto(`${base}zkgame.html`);
    await page.waitForFunction(() => window.zkState === 'failed', null, { timeout: 20000 });
    const said = await page.locator('#status').textContent();
    check(said === 'The offline copy of this site is incomplete (zkpages.data is missing): it will be repaired at the next visit online. Restart starts it again.',
          `offline, a file missing: ${said}`);
    await page.screenshot({ path: path.join(outDir, 'offline-incomplete.png') });
    // ...and a page itself missing, in the worker's own line instead of the browser's error page.
    await page.evaluate(() => caches.keys().then((n) => caches.open(n[0])).then((c) => c.delete('zkedit.html')));
    await page.goto(`${base}zkedit.html`).catch(() => {});
    const page2 = await page.locator('body').textContent().catch(() => '');
    check(page2 === 'The offline copy of this site is incomplete: it will be repaired at the next visit online.',
          `offline, the page itself missing: ${page2}`);
    await context.close();
  });

  await test('Update.TwoTabsBothEndOnTheNewVersion', async () => {
    const folder = copySite(site);
    const copy = await serve(folder);
    const at = `http://127.0.0.1:${copy.address().port}/zkgame.html`;
    const context = await launch();
    const tabs = [await opened(context), await context.newPage()];
    for (const tab of tabs) {
      await started(tab, at);
      await tab.evaluate(() => navigator.serviceWorker.ready);
      await started(tab, at);
    }
    newBuild(folder, 'zk-mark-two-tabs');
    // A browser looks for a new worker when asked; on a busy machine an update asked for while
    // the last look is still on its way may be folded into it, so each tab asks again while
    // it waits for the offer.
    const askForUpdate = (tab) =>
      tab.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r && r.update()).catch(() => {}));
    for (const tab of tabs) await askForUpdate(tab);
    for (const tab of tabs) {
      let asked = Date.now();
      const offered = async () => {
        if (await tab.locator('#update').count()) return true;
        if (Date.now() - asked > 3000) asked = Date.now(), await askForUpdate(tab);
        return false;
      };
      check(await until(offered, 45000), 'each tab offers the new version');
    }
    const cssOf = (tab) => tab.evaluate(() => fetch('zk.css').then((r) => r.text()));
    await Promise.all([tabs[0].waitForNavigation(), tabs[0].click('#update button')]);
    await tabs[0].waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
    check(/zk-mark-two-tabs/.test(await cssOf(tabs[0])), 'the first tab runs the new version');
    check(await until(async () => /another tab/.test(await tabs[1].locator('#update').textContent()), 5000),
          `the other tab says another took the update (${await tabs[1].locator('#update').textContent()})`);
    check((await tabs[1].evaluate(() => caches.keys())).length === 2, 'its version\'s files stay while it runs');
    await tabs[1].screenshot({ path: path.join(outDir, 'update-other-tab.png') });
    await Promise.all([tabs[1].waitForNavigation(), tabs[1].click('#update button')]);
    await tabs[1].waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
    check(/zk-mark-two-tabs/.test(await cssOf(tabs[1])), 'the second tab\'s plain reload gives the new version');
    check(await until(async () => (await tabs[1].evaluate(() => caches.keys())).length === 1, 5000),
          'then only the new version is kept');
    await context.close();
    copy.close();
    fs.rmSync(folder, { recursive: true, force: true });
  });

  await test('Download.FirstVisitWithTheWorkerOnce', async () => {
    const visit = async (options) => {
      const context = await launch(options);
      const page = await opened(context);
      server.bytes = 0;
      await started(page, `${base}zkgame.html`);
      if (!options.serviceWorkers)
        await until(async () => JSON.stringify(await cached(page)) === `[${siteFiles(site)}]`, 20000);
      await page.waitForTimeout(1000);
      await context.close();
      return server.bytes;
    };
    const without = await visit({ serviceWorkers: 'block' });
    const withWorker = await visit({});
    console.log(`  a first visit: ${withWorker} bytes with the worker, ${without} without`);
    check(withWorker <= without * 1.05, `within 5 % (${(withWorker / without).toFixed(3)})`);
  });

  await test('Phone.LandscapeHasNoSidewaysScroll', async () => {
    for (const program of ['zkgame', 'zkedit']) {
      const context = await launch({ viewport: { width: 844, height: 390 }, isMobile: true, hasTouch: true,
                                     deviceScaleFactor: 1, serviceWorkers: 'block' });
      const page = await opened(context);
      await started(page, `${base}${program}.html?touch`);
      const sizes = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
      check(sizes[0] <= sizes[1], `${program}: ${sizes[0]} px wide in ${sizes[1]}`);
      // What a phone shows of the page: its title, description and home-screen icon.
      const head = await page.evaluate(async () => [document.title, !!document.querySelector('meta[name=description]'),
        (await fetch(document.querySelector('link[rel=apple-touch-icon]').href)).ok]);
      check(head[0] === (program === 'zkgame' ? 'Zarvo Krenith' : 'Zarvo Krenith level editor') && head[1] && head[2],
            `${program}: the title "${head[0]}", a description and a home-screen icon`);
      await page.screenshot({ path: path.join(outDir, `landscape-${program}.png`) });
      await context.close();
    }
  });

  check(errors.length === 0, `no page had an error: ${errors.join('; ')}`);
  server.close();
  finish('all site checks passed');
})();
