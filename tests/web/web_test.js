// The browser pages of both programs, driven in headless Chromium: the game's menu and a level
// in play, the editor placing an enemy and saving a level that opens again after a reload, and
// scripts of the headless format whose dumps, screens and shots match the native headless
// host's byte for byte (shots pixel for pixel).
//
//   node web_test.js SITE NATIVE_BUILD OUT
// SITE is the web build's site folder, NATIVE_BUILD the native build whose zkgame, zkedit and
// assets the scripts are checked against, OUT where the screenshots go. Without Chromium or a
// built site the test is skipped (exit 0).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');

const [site, nativeBuild, outDir] = process.argv.slice(2).map((p) => p && path.resolve(p));

function skip(why) {
  console.log(`[  SKIPPED ] web pages: ${why}`);
  process.exit(0);
}

const { which, serve, chromiumTimes } = require('./page_support');

const chromiumPath = which('chromium') || which('chromium-browser');
if (!chromiumPath) skip('no chromium on PATH');
if (!site || !fs.existsSync(path.join(site, 'zkgame.wasm')) ||
    !fs.existsSync(path.join(site, 'zkedit.wasm')))
  skip('the pages are not built (make web)');
let chromium;
try {
  ({ chromium } = require('playwright-core'));
} catch (e) {
  skip('playwright-core is not installed (npm install in tests/web)');
}
fs.mkdirSync(outDir, { recursive: true });

// ---- PNG pixels, to compare shots written by two different PNG writers -----------------
function pngPixels(buffer) {
  let at = 8, width = 0, height = 0, colourType = 0;
  const idat = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const data = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      colourType = data[9];
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    at += 12 + length;
  }
  if (colourType !== 2) throw new Error('only RGB PNGs are compared');
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 3, out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 3 ? out[y * stride + x - 3] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? out[(y - 1) * stride + x - 3] : 0;
      let v = src[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, rgb: out };
}

// ---- checks ---------------------------------------------------------------------------
let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log(`  FAILED: ${what}`);
  }
  return ok;
}

// ZK_WEB_ONLY=<regular expression> runs the tests whose names match it (some build on the ones
// before them).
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

// The canvas as RGBA, and how many of its pixels differ from another such picture.
async function canvasPixels(page) {
  return Buffer.from(await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(s);
  }), 'base64');
}
function differingPixels(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
  return n;
}
function litPixels(a) {
  let n = 0;
  for (let i = 0; i < a.length; i += 4) if (a[i] + a[i + 1] + a[i + 2] > 0) n++;
  return n;
}

// Runs a script on the native headless host in a fresh copy of the game folder; returns the
// folder (the files the script wrote are there) and the run's result.
function nativeRun(program, script) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zk-web-native-'));
  const assets = path.join(nativeBuild, 'assets');
  for (const f of fs.readdirSync(assets))
    if (/\.pcx$|^zklevel\.\d+$|^zkrent\.cfg$/.test(f)) fs.copyFileSync(path.join(assets, f), path.join(folder, f));
  fs.writeFileSync(path.join(folder, 'script.txt'), script);
  const exe = path.join(nativeBuild, 'src', program === 'zkgame' ? 'game' : 'editor', program);
  const run = spawnSync(exe, ['--headless', 'script.txt'], { cwd: folder, encoding: 'latin1' });
  return { folder, run };
}

// Polls `probe` until it returns something true, for at most `ms`; returns its last value.
async function until(probe, ms = 10000) {
  const end = Date.now() + ms;
  let value;
  while (!(value = await probe()) && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
  return value;
}
// The canvas takes the screen's own size: 320 x 200 in mode 13h, 640 x 400 in text mode.
async function canvasWidth(page, width) {
  return until(async () => (await page.evaluate(() => document.getElementById('canvas').width)) === width);
}

async function started(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(outDir, name) });
}


// ---- the editor driven by keys: save the level shown under a number ---------------------
async function saveAs(p, number) {
  await p.keyboard.press('F6');
  check(await canvasWidth(p, 640), `the save form for ${number} is on the text screen`);
  await p.waitForTimeout(150);
  await p.keyboard.type(String(number));
  await p.keyboard.press('Enter');
  // A level of that number already there: the form asks before replacing it.
  if (!(await until(async () => (await p.evaluate(() => document.getElementById('canvas').width)) === 320, 700))) {
    await p.keyboard.press('KeyY');
  }
  return check(await canvasWidth(p, 320), `the editor comes back from saving ${number}`);
}
// A calm first level for checks that look at the screen: the game's own settings, but enemies
// that (almost) never fire, and one enemy only, in the top left corner.
function calmLevel() {
  const level = Buffer.alloc(26);
  fs.readFileSync(path.join(nativeBuild, 'assets', 'zklevel.1')).copy(level, 0, 0, 14);
  level.writeUInt16LE(0xFFFF, 0);
  return Array.from(level);
}
async function playCalmLevel(p) {
  const accept = (d) => d.accept();
  p.on('dialog', accept);
  check(await p.evaluate((bytes) => window.zkUpload('zklevel.1', new Uint8Array(bytes)), calmLevel()),
        'the calm level is taken as level 1');
  p.off('dialog', accept);
}
const gameFile = (p, name) => p.evaluate((n) => {
  try { return Array.from(Module.FS.readFile('/game/' + n)); } catch (e) { return null; }
}, name);
let menu = null;  // the game's menu as the first test sees it

// ---- the run --------------------------------------------------------------------------
(async () => {
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zk-web-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync',
           // containers often give /dev/shm only a few megabytes
           '--disable-dev-shm-usage'],
    viewport: { width: 960, height: 820 },
  });
  const page = context.pages()[0] || (await context.newPage());
  const errors = [];
  const missing = [];  // any file of the site the pages asked for and did not get (favicon.ico)
  const watch = (p) => {
    p.on('pageerror', (e) => errors.push(e.message));
    p.on('response', (r) => { if (r.status() >= 400) missing.push(`${r.status()} ${r.url()}`); });
  };
  watch(page);
  context.on('page', watch);

  await test('GamePage.MenuThenLevelInPlay', async () => {
    await started(page, `${base}/zkgame.html`);
    // The loading line counted the program's code with its data.
    const loading = await page.evaluate(() => window.zkLoading);
    check(loading.wasm[0] === fs.statSync(path.join(site, 'zkgame.wasm')).size && loading.data[0] > 0,
          `the loading counts the .wasm and the data (${JSON.stringify(loading)})`);
    await page.waitForTimeout(1500);
    await shot(page, 'game-menu.png');
    menu = await canvasPixels(page);
    check(menu.length === 320 * 200 * 4, 'the menu is drawn in the 320 x 200 canvas');
    check(litPixels(menu) > 5000, 'the menu shows its picture');
    // The Shot button saves the screen as the window's Print Screen does: 1280 x 960, 4:3,
    // scaled the window's way; its middle is the canvas's middle pixel.
    const [shotFile] = await Promise.all([page.waitForEvent('download'), page.click('#shot')]);
    check(shotFile.suggestedFilename() === 'zkgame-0001.png', `the shot's name (${shotFile.suggestedFilename()})`);
    const picture = pngPixels(fs.readFileSync(await shotFile.path()));
    check(picture.width === 1280 && picture.height === 960,
          `the shot is 1280 x 960 (${picture.width} x ${picture.height})`);
    const mid = (100 * 320 + 160) * 4, shotMid = (480 * 1280 + 640) * 3;
    check([0, 1, 2].every((c) => picture.rgb[shotMid + c] === menu[mid + c]),
          'the shot shows the screen the canvas shows');
    await page.keyboard.press('Enter');
    // The line of lives and level at the bottom left is the native host's, pixel for pixel.
    const { folder, run } = nativeRun('zkgame', 'wait 1200\ntap Return\nwait 2500\nshot play.png\n');
    check(run.status === 124, `the native run of the level (${run.status})`);
    const native = pngPixels(fs.readFileSync(path.join(folder, 'play.png')));
    const hud = (pixels) => {
      let n = 0;
      for (let y = 188; y < 200; y++)
        for (let x = 0; x < 120; x++)
          for (let c = 0; c < 3; c++)
            if (pixels[(y * 320 + x) * 4 + c] !== native.rgb[(y * 320 + x) * 3 + c]) n++;
      return n;
    };
    let play = null;
    await until(async () => hud(play = await canvasPixels(page)) === 0, 15000);
    check(hud(play) === 0, `the level in play shows its line of lives and level (${hud(play)} values differ)`);
    check(differingPixels(menu, play) > 20000, 'Enter leaves the menu for the level');
    await page.keyboard.down('ArrowRight');
    await page.waitForTimeout(400);
    await page.keyboard.up('ArrowRight');
    await page.waitForTimeout(300);
    await shot(page, 'game-play.png');
    fs.rmSync(folder, { recursive: true, force: true });
    const box = await page.locator('canvas').boundingBox();
    check(Math.abs(box.width / box.height - 4 / 3) < 0.01, `the canvas is 4:3 (${box.width} x ${box.height})`);
    check(await page.evaluate(() => getComputedStyle(document.getElementById('canvas')).imageRendering) === 'pixelated',
          'the canvas is scaled sharp');
  });

  await test('GamePage.FocusLossReleasesKeys', async () => {
    // A key held while the page loses the focus must not stay down in the machine: with Right
    // held and the focus gone, the ship stops where it is.
    await page.keyboard.down('ArrowRight');
    await page.waitForTimeout(200);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.waitForTimeout(150);
    const a = await canvasPixels(page);
    await page.waitForTimeout(600);
    const b = await canvasPixels(page);
    await page.keyboard.up('ArrowRight');
    // The ship's rows at the bottom, right of the line of lives: only a passing shot may
    // change them while nothing moves the ship.
    let moved = 0;
    for (let y = 184; y < 200; y++)
      for (let x = 120; x < 320; x++) {
        const i = (y * 320 + x) * 4;
        if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) moved++;
      }
    check(moved < 60, `the ship stops when the focus is lost (${moved} pixels changed)`);
  });

  await test('GamePage.QuitShowsClosingLine', async () => {
    // Esc ends the game, and the menu's last entry ends the program.
    await page.keyboard.press('Escape');
    // Back on the menu: only the stars of its starfield move.
    check(await until(async () => differingPixels(menu, await canvasPixels(page)) < 8000),
          'Esc goes back to the menu');
    await page.waitForTimeout(300);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.zkState === 'ended', null, { timeout: 15000 });
    const { run } = nativeRun('zkgame', 'wait 500\ntap Down\ntap Down\ntap Return\nwait 500\n');
    const closing = await page.locator('#closing').textContent();
    check(closing.trim().length > 0 && closing.trim() === run.stdout.trim(),
          `the closing line is on the page: ${JSON.stringify(closing)}, natively ${JSON.stringify(run.stdout)}`);
    check(await page.evaluate(() => window.zkExitStatus) === 0, 'quit ends with code 0');
    await shot(page, 'game-quit.png');
  });

  await test('GamePage.QuitButtonClosesAsTheWindowDoes', async () => {
    await started(page, `${base}/zkgame.html`);
    await page.waitForTimeout(500);
    await page.click('#quit');
    await page.waitForFunction(() => window.zkState === 'ended', null, { timeout: 15000 });
    check(await page.evaluate(() => window.zkExitStatus) === 0, 'closing ends with code 0');
    check(await page.locator('#restart').isVisible(), 'an ended program offers Restart');
    await page.click('#restart');
    await page.waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
  });

  await test('GamePage.RecordingReplaysHeadless', async () => {
    // A session recorded in the page is a script the native headless host replays to the
    // same end.
    await started(page, `${base}/zkgame.html?record`);
    await page.waitForTimeout(700);
    await page.keyboard.press('ArrowDown');
    await page.waitForTimeout(200);
    await page.keyboard.press('ArrowDown');
    await page.waitForTimeout(200);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.zkState === 'ended', null, { timeout: 15000 });
    const recording = await page.evaluate(() => window.zkRecording);
    check(typeof recording === 'string' && /^clock /.test(recording), 'the page offers the recording');
    const { folder, run } = nativeRun('zkgame', recording || '');
    const closing = await page.locator('#closing').textContent();
    check(run.status === 0 && run.stdout.trim() === closing.trim(),
          `the recording replays to the same end (${run.status}, ${JSON.stringify(run.stdout)})`);
    fs.rmSync(folder, { recursive: true, force: true });
  });

  await test('EditorPage.PlaceSaveReloadOpen', async () => {
    await started(page, `${base}/zkedit.html`);
    await page.waitForTimeout(800);
    const fresh = await canvasPixels(page);
    // Copy the one enemy and put the copy in the bottom right corner.
    await page.keyboard.press('Insert');
    await page.keyboard.press('End');
    await page.keyboard.press('PageDown');
    let placed = null;
    await until(async () => differingPixels(fresh, placed = await canvasPixels(page)) > 100);
    await shot(page, 'editor-placed.png');
    check(differingPixels(fresh, placed) > 100, 'the copied enemy is placed');
    await page.keyboard.press('F6');
    check(await canvasWidth(page, 640), 'the save form is on the text screen');
    await page.waitForTimeout(300);
    await shot(page, 'editor-save-form.png');
    await page.keyboard.type('42');
    await page.keyboard.press('Enter');
    check(await canvasWidth(page, 320), 'the editor comes back from the save form');
    await page.waitForTimeout(500);
    await shot(page, 'editor-saved.png');
    const saved = await canvasPixels(page);
    check(saved.length === 320 * 200 * 4, 'the editor is back on its picture after saving');

    await page.reload();
    await page.waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
    await page.waitForTimeout(800);
    // (the selection marker blinks: a few pixels may differ)
    check(differingPixels(fresh, await canvasPixels(page)) < 400, 'the reloaded editor starts afresh');
    await page.keyboard.press('F5');
    check(await canvasWidth(page, 640), 'the open form is on the text screen');
    await page.waitForTimeout(300);
    await shot(page, 'editor-open-form.png');
    await page.keyboard.type('42');
    await page.keyboard.press('Enter');
    check(await canvasWidth(page, 320), 'the editor comes back from the open form');
    await page.waitForTimeout(500);
    await shot(page, 'editor-reopened.png');
    const reopened = await canvasPixels(page);
    check(differingPixels(saved, reopened) < 400,
          `the level opens again as saved (${differingPixels(saved, reopened)} pixels differ)`);
    check(differingPixels(fresh, reopened) > 100, 'the opened level is not the new one');
  });

  await test('GamePage.PlaysTheLevelTheEditorSaved', async () => {
    // The level opened above, saved over the game's first level, is the first level the
    // game's page plays.
    const levelFile = () => page.evaluate(() => Array.from(Module.FS.readFile('/game/zklevel.1')));
    const original = await levelFile();
    await page.keyboard.press('F6');
    check(await canvasWidth(page, 640), 'the save form is on the text screen');
    await page.waitForTimeout(300);
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(300);
    await shot(page, 'editor-overwrite.png');
    await page.keyboard.press('KeyY');
    check(await canvasWidth(page, 320), 'the editor comes back from the save form');
    const edited = await levelFile();
    check(JSON.stringify(edited) !== JSON.stringify(original), 'the editor wrote zklevel.1');
    check(edited.length === 14 + 2 * 12, `zklevel.1 holds the two enemies (${edited.length} bytes)`);
    // The page hands what changed to the browser's storage within a second.
    await page.waitForTimeout(1200);
    await started(page, `${base}/zkgame.html`);
    check(JSON.stringify(await levelFile()) === JSON.stringify(edited), "the game's folder has the edited level");
    await page.waitForTimeout(800);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(2500);
    await shot(page, 'game-edited-level.png');
  });


  await test('Files.TabsKeepEachOthersLevels', async () => {
    // Two editor pages save levels 60 and 61; a third page has both, byte for byte. Then
    // both save 62: the last save wins, and the other page has its contents at once.
    const a = await context.newPage(), b = await context.newPage();
    await started(a, `${base}/zkedit.html`);
    await started(b, `${base}/zkedit.html`);
    await a.bringToFront();
    await a.keyboard.press('Insert');  // A's level has two enemies, B's one
    await saveAs(a, 60);
    await b.bringToFront();
    await saveAs(b, 61);
    const a60 = await gameFile(a, 'zklevel.60'), b61 = await gameFile(b, 'zklevel.61');
    check(a60 && a60.length === 38 && b61 && b61.length === 26, 'each page wrote its level');
    const c = await context.newPage();
    await started(c, `${base}/zkedit.html`);
    check(JSON.stringify(await gameFile(c, 'zklevel.60')) === JSON.stringify(a60), 'the third page has level 60');
    check(JSON.stringify(await gameFile(c, 'zklevel.61')) === JSON.stringify(b61), 'the third page has level 61');
    await c.keyboard.press('F5');
    check(await canvasWidth(c, 640), 'the open form');
    await c.keyboard.type('60');
    await c.keyboard.press('Enter');
    check(await canvasWidth(c, 320), 'the third page opens level 60');
    await a.bringToFront();
    await saveAs(a, 62);
    await b.bringToFront();
    await saveAs(b, 62);
    const b62 = await gameFile(b, 'zklevel.62');
    check(await until(async () => JSON.stringify(await gameFile(a, 'zklevel.62')) === JSON.stringify(b62), 3000),
          'the page that saved first has the last save of level 62');
    check(JSON.stringify(await gameFile(a, 'zklevel.60')) === JSON.stringify(a60), 'and its own level 60 still');
    await shot(c, 'files-third-tab.png');
    for (const p of [a, b, c]) await p.close();
  });

  await test('Files.SaveThenReloadAtOnce', async () => {
    // The level is kept before the program goes on: a reload right after the save finds it.
    for (const [delay, number] of [[0, 70], [10, 71], [100, 72]]) {
      await started(page, `${base}/zkedit.html`);
      await page.keyboard.press('Insert');
      await saveAs(page, number);
      if (delay) await page.waitForTimeout(delay);
      await page.reload();
      await page.waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
      const kept = await gameFile(page, `zklevel.${number}`);
      check(kept && kept.length === 38, `level ${number}, reloaded ${delay} ms after its save, is there`);
    }
  });

  await test('Files.LeavingAModifiedLevelAsks', async () => {
    await started(page, `${base}/zkedit.html`);
    const asks = () => page.evaluate(() => {
      const e = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    });
    check(!(await asks()), 'a level as opened leaves without a question');
    await page.keyboard.press('Insert');
    await page.waitForTimeout(200);
    check(await asks(), 'a level that shows MODIFIED asks before the page is left');
  });

  await test('Files.DownloadAndUpload', async () => {
    // The level the game came with comes out as the very bytes the native programs read; a
    // level made by the native editor goes in, opens as natively, and comes out unchanged.
    await started(page, `${base}/zkedit.html`);
    const take = async (name) => {
      await page.selectOption('#files', name);
      const [file] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
      return fs.readFileSync(await file.path());
    };
    check((await take('zklevel.3')).equals(fs.readFileSync(path.join(nativeBuild, 'assets', 'zklevel.3'))),
          'zklevel.3 downloads as the native build has it');
    const made = nativeRun('zkedit', 'wait 300\ntap Insert\ntap End\ntap Insert\ntap Home\ntap PageDown\n' +
                           'tap F6\nwait 100\ntype 77\ntap Return\nwait 300\n' +
                           'tap F5\nwait 100\ntype 77\ntap Return\nwait 300\nshot made.png\ntap Escape\nwait 200\n');
    const level = fs.readFileSync(path.join(made.folder, 'zklevel.77'));
    check(level.length === 14 + 12 * 3, `the native editor made a level of three enemies (${level.length} bytes)`);
    await page.setInputFiles('#uploadfile', path.join(made.folder, 'zklevel.77'));
    check(await until(async () => /zklevel\.77 is in the browser/.test(await page.locator('#filenote').textContent())),
          'the upload is taken');
    check((await take('zklevel.77')).equals(level), 'it downloads again byte for byte');
    await page.keyboard.press('F5');
    await canvasWidth(page, 640);
    await page.keyboard.type('77');
    await page.keyboard.press('Enter');
    check(await canvasWidth(page, 320), 'the page opens the uploaded level');
    await page.waitForTimeout(400);
    const native = pngPixels(fs.readFileSync(path.join(made.folder, 'made.png')));
    const shown = await canvasPixels(page);
    let differ = 0;
    for (let i = 0; i < 64000; i++)
      if (shown[i * 4] !== native.rgb[i * 3] || shown[i * 4 + 1] !== native.rgb[i * 3 + 1]) differ++;
    check(differ < 400, `it shows as in the native editor (${differ} pixels differ; the marker blinks)`);
    // Wrong files are refused with a reason; a file of a name already there asks first.
    for (const [name, size, why] of [['zklevel.5', 15, /15 bytes: a level has 14/], ['zkrent.cfg', 20, /a settings file has 21/],
                                     ['notes.txt', 38, /not a level or settings file/], ['zklevel.05', 38, /not a level/]]) {
      const ok = await page.evaluate(([n, k]) => window.zkUpload(n, new Uint8Array(k)), [name, size]);
      const note = await page.locator('#filenote').textContent();
      check(!ok && why.test(note), `${name} of ${size} bytes is refused: ${note}`);
    }
    let asked = null;
    page.once('dialog', (d) => { asked = d.message(); d.dismiss(); });
    await page.setInputFiles('#uploadfile', path.join(made.folder, 'zklevel.77'));
    check(await until(async () => asked !== null), 'replacing a level asks first');
    fs.rmSync(made.folder, { recursive: true, force: true });
    await shot(page, 'files-uploaded.png');
  });

  await test('Keys.BrowserShortcutsPassGameKeysDoNot', async () => {
    await started(page, `${base}/zkgame.html`);
    await page.waitForTimeout(500);
    await page.evaluate(() => {
      window.zkPrevented = {};
      // After the page's own handling: was the browser kept from acting? (Then kept from it
      // here in any case, so the test page stays.)
      window.addEventListener('keydown', (e) => {
        window.zkPrevented[(e.ctrlKey ? 'Ctrl+' : '') + e.code] = e.defaultPrevented;
        if (e.code !== 'Tab') e.preventDefault();
      });
    });
    for (const key of ['F5', 'Control+KeyR', 'Control+Equal', 'Control+Minus', 'Control+KeyF', 'F12',
                       'ArrowLeft', 'ArrowRight', 'ControlLeft', 'Control+ArrowRight', 'Pause'])
      await page.keyboard.press(key);
    const seen = await page.evaluate(() => window.zkPrevented);
    for (const code of ['F5', 'Ctrl+KeyR', 'Ctrl+Equal', 'Ctrl+Minus', 'Ctrl+KeyF', 'F12'])
      check(seen[code] === false, `${code} is the browser's (${seen[code]})`);
    for (const code of ['ArrowLeft', 'ArrowRight', 'Ctrl+ControlLeft', 'Ctrl+ArrowRight', 'Pause'])
      check(seen[code] === true, `${code} is the game's (${seen[code]})`);
    await page.keyboard.press('Tab');
    check(await page.evaluate(() => document.activeElement !== document.getElementById('canvas')),
          'Tab leaves the canvas for the page');
  });

  await test('Pad.StubbedGamepadMovesTheShip', async () => {
    // navigator.getGamepads gives one pad whose left stick the test pushes right.
    await page.addInitScript(() => {
      window.zkPad = { axes: [0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      navigator.getGamepads = () => [Object.assign({ connected: true, id: 'test pad', index: 0 }, window.zkPad)];
    });
    await started(page, `${base}/zkgame.html`);
    await playCalmLevel(page);
    await page.waitForTimeout(600);
    await page.evaluate(() => { window.zkPad.buttons[9].pressed = true; });  // Start: Enter
    await page.waitForTimeout(150);
    await page.evaluate(() => { window.zkPad.buttons[9].pressed = false; });
    await page.waitForTimeout(2600);
    const ship = (p) => {
      let sum = 0, n = 0;  // the centre of what is lit in the ship's rows, right of the status
      for (let y = 180; y < 188; y++)
        for (let x = 0; x < 320; x++) {
          const i = (y * 320 + x) * 4;
          if (p[i] + p[i + 1] + p[i + 2] > 200) { sum += x; n++; }
        }
      return n ? sum / n : -1;
    };
    const before = ship(await canvasPixels(page));
    await page.evaluate(() => { window.zkPad.axes[0] = 0.2; });  // inside the dead zone
    await page.waitForTimeout(300);
    const still = ship(await canvasPixels(page));
    await page.evaluate(() => { window.zkPad.axes[0] = 0.9; });
    await page.waitForTimeout(400);
    await page.evaluate(() => { window.zkPad.axes[0] = 0; });
    await page.waitForTimeout(200);
    const after = ship(await canvasPixels(page));
    await shot(page, 'pad-moved.png');
    check(Math.abs(still - before) < 2, `the dead zone holds the ship (${before} -> ${still})`);
    check(after - before > 20, `the stick moves the ship right (${before} -> ${after})`);
  });

  // Scripts in the page and on the native headless host: the same files.
  const scripts = {
    zkgame: ['clock 10:20:30.40', 'wait 1200', 'dump menu.dump', 'shot menu.png', 'tap Return',
             'wait 1800', 'press Right', 'press Left Ctrl', 'wait 700', 'release Right',
             'release Left Ctrl', 'wait 300', 'dump play.dump', 'shot play.png', 'tap F1',
             'wait 300', 'dump help.dump', 'tap Escape', 'wait 200', 'tap Escape', 'wait 500',
             'tap Down', 'tap Down', 'tap Return', 'wait 500'],
    zkedit: ['wait 500', 'tap Insert', 'tap End', 'tap Down', 'tap Down', 'dump edit.dump',
             'tap F4', 'wait 200', 'screen form.txt', 'shot form.png', 'tap Return', 'tap Return',
             'tap Return', 'wait 200', 'dump back.dump', 'tap Escape', 'wait 200', 'tap N',
             'wait 300'],
  };
  for (const [program, lines] of Object.entries(scripts)) {
    await test(`ScriptedRun.SameFilesAsHeadless.${program}`, async () => {
      const script = lines.join('\n') + '\n';
      const { folder, run: native } = nativeRun(program, script);
      await page.goto(`${base}/${program}.html?script=${encodeURIComponent(script)}`);
      await page.waitForFunction(() => window.zkResult, null, { timeout: 60000 });
      const web = await page.evaluate(() => window.zkResult);
      await shot(page, `script-${program}.png`);
      check(web.status === native.status, `exit status ${web.status}, natively ${native.status}`);
      check(web.stdout.join('\n').trim() === native.stdout.trim(),
            `closing lines: page ${JSON.stringify(web.stdout)}, native ${JSON.stringify(native.stdout)}`);
      const names = Object.keys(web.files).sort();
      const expected = lines.filter((l) => /^(shot|screen|dump) /.test(l)).map((l) => l.split(' ')[1]).sort();
      check(JSON.stringify(names) === JSON.stringify(expected), `files written: ${names}`);
      for (const name of names) {
        const ours = Buffer.from(web.files[name], 'base64');
        const theirs = fs.readFileSync(path.join(folder, name));
        if (name.endsWith('.png')) {
          const a = pngPixels(ours), b = pngPixels(theirs);
          check(a.width === b.width && a.height === b.height && a.rgb.equals(b.rgb), `${name}: same pixels`);
        } else {
          check(ours.equals(theirs), `${name}: same bytes`);
        }
      }
      fs.rmSync(folder, { recursive: true, force: true });
    });
  }

  check(errors.length === 0, `no errors in the pages: ${errors.join('; ')}`);
  check(missing.length === 0, `every file the pages asked for was there: ${missing.join('; ')}`);
  await context.close();
  errors.length = 0;

  // ---- pages in browsers that keep nothing, a phone, and what a page costs ------------
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true,
    args: ['--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'] });
  const fresh = async (options, init) => {
    const ctx = await browser.newContext(Object.assign({ viewport: { width: 960, height: 820 } }, options));
    if (init) await ctx.addInitScript(init);
    const p = await ctx.newPage();
    watch(p);
    return { ctx, p };
  };

  await test('Storage.BlockedSaysSoAndStillRuns', async () => {
    // Site data blocked: opening the database throws, as Chromium does then.
    const { ctx, p } = await fresh({}, () => {
      IDBFactory.prototype.open = function () { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };
    });
    await started(p, `${base}/zkedit.html`);
    const warning = () => p.locator('#storage').textContent();
    check(/can't be kept in this browser/.test(await warning()) && await p.locator('#storage').isVisible(),
          `the page says so before any save: ${await warning()}`);
    await p.keyboard.press('Insert');
    await saveAs(p, 63);
    check(/zklevel\.63 saved in this page only/.test(await warning()), `the save says where it went: ${await warning()}`);
    await shot(p, 'storage-blocked.png');
    await p.selectOption('#files', 'zklevel.63');
    const [file] = await Promise.all([p.waitForEvent('download'), p.click('#download')]);
    const bytes = fs.readFileSync(await file.path());
    check(bytes.length === 38 && JSON.stringify(Array.from(bytes)) === JSON.stringify(await gameFile(p, 'zklevel.63')),
          'Download gives the level saved in memory');
    await ctx.close();
  });

  await test('Storage.AbsentBothPagesStart', async () => {
    const { ctx, p } = await fresh({}, () => {
      Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
    });
    for (const program of ['zkgame', 'zkedit']) {
      await started(p, `${base}/${program}.html`);
      check(/can't be kept/.test(await p.locator('#storage').textContent()), `${program}: the page says so`);
    }
    await p.goto(`${base}/`);
    await p.click('#forget');
    check(/nothing to forget/.test(await p.locator('#forgotten').textContent()), 'the start page\'s Forget says why not');
    await ctx.close();
  });

  await test('Touch.PhoneFiresWithTheOnScreenControl', async () => {
    const { ctx, p } = await fresh({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
                                     deviceScaleFactor: 2 });
    await started(p, `${base}/zkgame.html`);
    check(await p.locator('#touch-fire').isVisible(), 'a touch screen gets the on-screen controls');
    await playCalmLevel(p);
    await p.waitForTimeout(800);
    await shot(p, 'phone-menu.png');
    await p.tap('#touch-enter');
    await p.waitForTimeout(2800);
    const dump = () => p.evaluate(() => {
      const size = Module._malloc(4);
      const at = Module._zk_web_dump(size);
      const bytes = Array.from(Module.HEAPU8.subarray(at, at + Module.HEAP32[size >> 2]));
      Module._free(size);
      return bytes;
    });
    // The column above the ship, where its shot flies: what changes there in a moment,
    // without a shot and then with one.
    const above = (a, b) => {
      let n = 0;
      for (let y = 110; y < 176; y++)
        for (let x = 150; x < 170; x++) if (a[y * 320 + x] !== b[y * 320 + x]) n++;
      return n;
    };
    const d0 = await dump();
    await p.waitForTimeout(250);
    const d1 = await dump();
    await p.tap('#touch-fire');
    await p.waitForTimeout(250);
    const d2 = await dump();
    await shot(p, 'phone-fired.png');
    check(d2.length === 64000 + 768, 'the dump is VGA memory and the DAC');
    check(above(d0, d1) === 0 && above(d1, d2) > 0,
          `the tap fires a shot (${above(d0, d1)} pixels change without, ${above(d1, d2)} with)`);
    // The editor on the phone: F6 from the key buttons, the number typed in the text box, the
    // on-screen Enter: the level is saved.
    await started(p, `${base}/zkedit.html`);
    await p.waitForTimeout(600);
    await shot(p, 'phone-editor.png');
    await p.tap('#key-F6');
    check(await canvasWidth(p, 640), 'the save form on the phone');
    await p.locator('#typing').fill(' 9');
    await p.waitForTimeout(200);
    await shot(p, 'phone-editor-save.png');
    await p.tap('#touch-enter');
    check(await canvasWidth(p, 320), 'the editor comes back from the save form');
    const saved = await gameFile(p, 'zklevel.9');
    check(saved && saved.length === 26, 'the level typed on the phone is saved as zklevel.9');
    await ctx.close();
  });

  await test('Pacing.CpuAndFramesInPlay', async () => {
    // Reported, not asserted: the page's renderer and GPU process while a level is played,
    // the picture 1280 x 960 on the page, and how the pictures fall on the display frames.
    const { ctx, p } = await fresh({ viewport: { width: 1400, height: 1040 } });
    await started(p, `${base}/zkgame.html`);
    await p.evaluate(() => {
      const c = document.getElementById('canvas');
      c.classList.add('fixed');
      c.style.width = '1280px';
      c.style.height = '960px';
    });
    await p.waitForTimeout(600);
    await p.keyboard.press('Enter');
    await p.waitForTimeout(2600);
    await p.keyboard.down('ControlLeft');
    await p.keyboard.down('ArrowRight');
    const seconds = 10;
    await p.evaluate(() => { Module.zkPacing = { frames: 0, repeated: 0, skipped: 0, interval: 1000 / 60 }; });
    const t0 = chromiumTimes(), w0 = Date.now();
    await p.waitForTimeout(seconds * 1000);
    const t1 = chromiumTimes(), wall = (Date.now() - w0) / 1000;
    const pacing = await p.evaluate(() => Module.zkPacing);
    await p.keyboard.up('ArrowRight');
    await p.keyboard.up('ControlLeft');
    const share = (k) => (100 * (t1[k] - t0[k]) / wall).toFixed(1);
    const report = { renderer: +share('renderer'), gpu: +share('gpu'), frames: pacing.frames,
                     repeated: pacing.repeated, skipped: pacing.skipped, seconds: wall };
    fs.writeFileSync(path.join(outDir, 'page-cost.json'), JSON.stringify(report, null, 1) + '\n');
    console.log(`  page in play, 1280 x 960: renderer ${report.renderer} % + GPU process ${report.gpu} % of one core; ` +
                `${pacing.frames} display frames, ${pacing.repeated} showed a picture twice, ${pacing.skipped} skipped`);
    await ctx.close();
  });

  await browser.close();
  check(errors.length === 0, `no errors in the pages: ${errors.join('; ')}`);
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
  console.log(failures ? `${failures} check(s) failed` : 'all web page tests passed');
  process.exit(failures ? 1 : 0);
})().catch((e) => {
  console.log(e.stack || String(e));
  process.exit(1);
});
