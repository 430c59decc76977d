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

const { browserOrSkip, serve, chromiumTimes, showPicture1280, check, test, finish, until } =
  require('./page_support');
const { chromium, chromiumPath } = browserOrSkip('web pages', site, 'zkpages.wasm', outDir);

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
// folder (the files the script wrote are there) and the run's result. `files` (name: bytes)
// are laid over the game's own.
function nativeRun(program, script, files = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zk-web-native-'));
  const assets = path.join(nativeBuild, 'assets');
  for (const f of fs.readdirSync(assets))
    if (/\.pcx$|^zklevel\.\d+$|^zkrent\.cfg$/.test(f)) fs.copyFileSync(path.join(assets, f), path.join(folder, f));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), bytes);
  fs.writeFileSync(path.join(folder, 'script.txt'), script);
  const exe = path.join(nativeBuild, 'src', program === 'zkgame' ? 'game' : 'editor', program);
  const run = spawnSync(exe, ['--headless', 'script.txt'], { cwd: folder, encoding: 'latin1' });
  return { folder, run };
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
// Where the ship is: the centre of what is lit in its rows of the canvas (RGBA).
function shipCentre(pixels) {
  let sum = 0, n = 0;
  for (let y = 180; y < 188; y++)
    for (let x = 0; x < 320; x++) {
      const i = (y * 320 + x) * 4;
      if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 200) { sum += x; n++; }
    }
  return n ? Math.round(sum / n) : -1;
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
  const modules = new Set();  // every .wasm any page fetched
  context.on('request', (r) => { if (/\.wasm$/.test(new URL(r.url()).pathname)) modules.add(new URL(r.url()).pathname); });

  await test('GamePage.MenuThenLevelInPlay', async () => {
    await started(page, `${base}/zkgame.html`);
    // The loading line counted the decoded bytes of the module's files against the sizes
    // the build wrote, though the server sent them compressed.
    const loading = await page.evaluate(() => window.zkLoading);
    const sizes = JSON.parse(fs.readFileSync(path.join(site, 'zk-sizes.json'), 'utf8'));
    for (const [slot, name] of [['js', 'zkpages.js'], ['wasm', 'zkpages.wasm'], ['data', 'zkpages.data']]) {
      const size = fs.statSync(path.join(site, name)).size;
      check(sizes[name] === size && loading[slot][0] === size && loading[slot][1] === size,
            `the loading counts ${name}, ${size} bytes (${JSON.stringify(loading[slot])})`);
    }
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
    const box = await page.locator('#canvas').boundingBox();
    check(Math.abs(box.width / box.height - 4 / 3) < 0.01, `the canvas is 4:3 (${box.width} x ${box.height})`);
    check(await page.evaluate(() => getComputedStyle(document.getElementById('canvas')).imageRendering) === 'pixelated',
          'the canvas is scaled sharp');
  });

  await test('GamePage.FocusLossReleasesKeys', async () => {
    // A key held while the page loses the focus must not stay down in the machine: with Right
    // held and the focus gone, the ship stops where it is. The ship's rows at the bottom, right
    // of the line of lives, then change only where a shot passes. A hit on the ship changes
    // them too (its explosion): the line of lives says so, and the measure is taken again.
    const changed = (a, b, x0, x1) => {
      let n = 0;
      for (let y = 184; y < 200; y++)
        for (let x = x0; x < x1; x++) {
          const i = (y * 320 + x) * 4;
          if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
        }
      return n;
    };
    let moved = 0, hit = true;
    for (let attempt = 0; attempt < 3 && hit; attempt++) {
      const before = await canvasPixels(page);
      await page.keyboard.down('ArrowRight');
      await page.waitForTimeout(200);
      await page.evaluate(() => window.dispatchEvent(new Event('blur')));
      // Time for the page to take the loss of the focus in, on a busy machine too.
      await page.waitForTimeout(500);
      const a = await canvasPixels(page);
      await page.waitForTimeout(600);
      const b = await canvasPixels(page);
      await page.keyboard.up('ArrowRight');
      moved = changed(a, b, 120, 320);
      hit = changed(before, b, 0, 120) > 0;
    }
    check(!hit, 'the ship was not hit while it was measured');
    check(moved < 60, `the ship stops when the focus is lost (${moved} pixels changed)`);
  });

  await test('GamePage.HelpInPlayWaitsForAKey', async () => {
    // F1 in play: the keyboard's interrupt handler draws the help and waits there for a key,
    // so the page sleeps inside the handler and must come back into it (a function left out
    // of the page's list of those that may sleep breaks the run here). The help is the
    // native host's, pixel for pixel, and stays until a key; then play goes on.
    const { folder, run } = nativeRun('zkgame', 'wait 1200\ntap Return\nwait 1500\ntap F1\nwait 500\nshot help.png\n');
    check(run.status === 124, `the native run to the help (${run.status})`);
    const native = pngPixels(fs.readFileSync(path.join(folder, 'help.png')));
    fs.rmSync(folder, { recursive: true, force: true });
    const differs = (pixels) => {
      let n = 0;
      for (let i = 0; i < 320 * 200; i++)
        for (let c = 0; c < 3; c++) if (pixels[i * 4 + c] !== native.rgb[i * 3 + c]) n++;
      return n;
    };
    await page.keyboard.press('F1');
    let help = null;
    check(await until(async () => differs(help = await canvasPixels(page)) === 0, 5000),
          `the help is drawn (${differs(help)} values differ from the native one)`);
    await page.waitForTimeout(600);
    check(differingPixels(help, await canvasPixels(page)) === 0, 'the help waits for a key');
    await page.keyboard.press('Space');
    check(await until(async () => differingPixels(help, await canvasPixels(page)) > 1000, 5000),
          'a key goes back to the level');
    await page.waitForTimeout(500);
    check(await page.evaluate(() => window.zkState) === 'running', 'the level plays on');
    await shot(page, 'game-after-help.png');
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
    // Each page's play-test writes a zklevel.0 of its own: never stored, never sent across.
    for (const p of [a, b]) {
      await p.bringToFront();
      await p.keyboard.press('Enter');
      await p.waitForTimeout(800);
      await p.keyboard.press('Escape');
      await p.waitForTimeout(500);
    }
    const a0 = await gameFile(a, 'zklevel.0'), b0 = await gameFile(b, 'zklevel.0');
    check(a0 && a0.length === 38 && b0 && b0.length === 26, 'each page play-tested its own level');
    const c = await context.newPage();
    await started(c, `${base}/zkedit.html`);
    check(await gameFile(c, 'zklevel.0') === null, 'a new page has no play-test level of another');
    check(JSON.stringify(await gameFile(a, 'zklevel.0')) === JSON.stringify(a0),
          'the first page keeps its own play-test level');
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
    // Keys changed in F3 and not yet saved ask too.
    await started(page, `${base}/zkedit.html`);
    check(!(await asks()), 'the editor as started leaves without a question');
    await page.keyboard.press('F3');
    check(await canvasWidth(page, 640), 'the game settings form');
    await page.waitForTimeout(150);
    for (const key of ['KeyA', 'Escape', 'Escape', 'Enter', 'Enter', 'Enter']) {
      await page.keyboard.press(key);
      await page.waitForTimeout(60);
    }
    check(await canvasWidth(page, 320), 'the editor comes back from the form');
    check(await asks(), 'a move key changed in F3 and not saved asks before the page is left');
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
    for (const [name, size, why] of [['zklevel.5', 15, /15 bytes: a level has 14/], ['zkrent.cfg', 20, /the programs read 21 from it/],
                                     // Of a level's size, any other name asks for a number (declined here).
                                     ['notes.txt', 38, /^notes\.txt .*is not taken\.$/], ['zklevel.05', 38, /^zklevel\.05 .*is not taken\.$/],
                                     ['notes.txt', 37, /not a level or settings file/]]) {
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

  await test('Files.LevelPicturesDrawnByTheEditor', async () => {
    // Each level in the list has a picture: the editor's own screen with that level open,
    // drawn by the module's editor for the level's bytes, the running editor untouched.
    await started(page, `${base}/zkedit.html`);
    const accept = (d) => d.accept();
    page.on('dialog', accept);
    const calm = Buffer.from(calmLevel()), third = fs.readFileSync(path.join(nativeBuild, 'assets', 'zklevel.3'));
    for (const [name, bytes] of [['zklevel.90', calm], ['zklevel.91', third]])
      check(await page.evaluate(([n, b]) => window.zkUpload(n, new Uint8Array(b)), [name, Array.from(bytes)]),
            `${name} is uploaded`);
    page.off('dialog', accept);
    const drawn = (name) => page.locator(`#pictures figure[data-name="${name}"].drawn`);
    check(await until(async () => (await drawn('zklevel.90').count()) && (await drawn('zklevel.91').count()), 20000),
          'both levels have their pictures');
    check(/^90: 1 enemy$/.test(await page.locator('#pictures figure[data-name="zklevel.90"] figcaption').textContent()),
          'the picture names the level and its enemies');
    // The picture is the shot the native headless editor takes of the same level, pixel for
    // pixel, but for the marker: the editor draws its twelve pixels in a new random colour at
    // every frame, the picture in white.
    const script = (n) => `wait 300\ntap F5\nwait 100\ntype ${n}\ntap Return\nwait 300\nshot level.png\ntap Escape\nwait 200\n`;
    for (const [n, bytes] of [[90, calm], [91, third]]) {
      const ours = pngPixels(Buffer.from(await page.evaluate((name) => window.zkLevelPicture(name), `zklevel.${n}`), 'base64'));
      const { folder } = nativeRun('zkedit', script(n), { [`zklevel.${n}`]: bytes });
      const theirs = pngPixels(fs.readFileSync(path.join(folder, 'level.png')));
      fs.rmSync(folder, { recursive: true, force: true });
      let others = 0, marker = 0;
      for (let i = 0; i < 320 * 200 * 3; i += 3) {
        if (ours.rgb[i] === theirs.rgb[i] && ours.rgb[i + 1] === theirs.rgb[i + 1] && ours.rgb[i + 2] === theirs.rgb[i + 2]) continue;
        if (ours.rgb[i] === 255 && ours.rgb[i + 1] === 255 && ours.rgb[i + 2] === 255) marker++;
        else others++;
      }
      check(ours.width === 320 && ours.height === 200 && others === 0 && marker <= 12,
            `zklevel.${n}'s picture is the native editor's shot of it (${others} other pixels, ${marker} of the marker)`);
    }
    // Shown scaled down; two levels of other enemies look different.
    const shown = (name) => page.evaluate((n) => {
      const img = document.querySelector(`#pictures figure[data-name="${n}"] img`);
      const c = document.createElement('canvas');
      c.width = +img.getAttribute('width'), c.height = +img.getAttribute('height');
      c.getContext('2d').drawImage(img, 0, 0, c.width, c.height);
      return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
    }, name);
    const [a, b] = [await shown('zklevel.90'), await shown('zklevel.91')];
    check(a.length === 160 * 100 * 4 && litPixels(a) > 1000 && differingPixels(a, b) > 200,
          `the two pictures are shown and differ (${differingPixels(a, b)} pixels)`);
    // The pictures are painted with the page: none is a compositor layer of its own, which
    // Chromium would visit again at each new picture of the program's screen.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('DOM.enable');
    await cdp.send('DOM.getDocument');
    let layers = null;  // the newest tree whose layers name their elements
    cdp.on('LayerTree.layerTreeDidChange', (e) => {
      if (e.layers && e.layers.some((l) => l.backendNodeId)) layers = e.layers;
    });
    await cdp.send('LayerTree.enable');
    await until(async () => layers, 5000);
    let inPictures = 0;
    for (const layer of layers || []) {
      if (!layer.backendNodeId) continue;
      const { object } = await cdp.send('DOM.resolveNode', { backendNodeId: layer.backendNodeId });
      const { result } = await cdp.send('Runtime.callFunctionOn', { objectId: object.objectId, returnByValue: true,
        functionDeclaration: 'function () { var e = this.nodeType === 1 ? this : this.parentElement; return !!(e && e.closest("#pictures")); }' });
      if (result.value) inPictures++;
    }
    check(layers && inPictures === 0, `no compositor layer of its own for the levels' pictures (${inPictures} of ${layers && layers.length})`);
    await cdp.detach();
    // The running editor saw none of it: no shot in its folder, still at its level.
    check(await page.evaluate(() => window.zkState === 'running' && !Module.FS.readdir('/game').includes('level.png') &&
                                    Module.FS.readdir('/run').length === 2),
          'the running editor\'s folder has no trace of the pictures');
    await page.click('#pictures figure[data-name="zklevel.91"]');
    check(await page.locator('#files').inputValue() === 'zklevel.91', 'a picture chooses its level in the list');
    await shot(page, 'files-pictures.png');
  });

  await test('Files.UploadsCheckedByTheProgramsReaders', async () => {
    // Files the programs' readers would end on are refused with the reason, and the folder
    // stays as it was; a level whose values are as large as they go is read, so it is taken.
    // The note after a refusal and then a good upload is about the good one. Forget takes one
    // file away and gives back the game's own level.
    await started(page, `${base}/zkgame.html`);
    const folder = () => page.evaluate(() => {
      const out = {};
      for (const n of Module.FS.readdir('/game')) if (/^zk/.test(n)) out[n] = Array.from(Module.FS.readFile('/game/' + n)).join(',');
      return JSON.stringify(out);
    });
    const before = await folder();
    for (const [name, bytes, why] of [
      ['zkrent.cfg', 'zeros:20', /^Not taken: zkrent\.cfg has 20 bytes: the programs read 21 from it\.$/],
      ['zklevel.9', `zeros:${14 + 12 * 20000}`, /zklevel\.9 has 20000 enemies: the game's memory holds at most \d+\.$/],
      ['zklevel.9', `zeros:${14 + 12 * 873812}`, /zklevel\.9 has 10485758 bytes: no file of the game is larger than 1 MiB/],
      ['zklevel.9', 'ff:31', /zklevel\.9 has 31 bytes: a level has 14 and 12 more for each enemy/]]) {
      const ok = await page.evaluate(([n, b]) => {
        const [kind, size] = b.split(':');
        return window.zkUpload(n, new Uint8Array(+size).fill(kind === 'ff' ? 255 : 0));
      }, [name, bytes]);
      const text = await page.locator('#filenote').textContent();
      check(!ok && why.test(text) && !/\n/.test(text), `${name} (${bytes}) is refused: ${text}`);
    }
    check((await folder()) === before, 'the game folder is as it was');
    check(await page.evaluate(() => window.zkCheckUpload('zklevel.9', new Uint8Array(26).fill(255))) === '',
          'a level of FFh bytes is read, so it is taken');
    const good = fs.readFileSync(path.join(nativeBuild, 'assets', 'zklevel.3'));
    const accept = (d) => d.accept();
    page.on('dialog', accept);
    check(await page.evaluate((b) => window.zkUpload('zklevel.2', new Uint8Array(b)), Array.from(good)),
          'a level the game plays is taken');
    const after = await page.locator('#filenote').textContent();
    check(/^zklevel\.2 is in the browser now/.test(after) && !(await page.locator('#filenote.problem').count()),
          `the note is about the good upload: ${after}`);
    check(await page.evaluate(() => window.zkForgetFile('zklevel.2')), 'Forget forgets zklevel.2');
    page.off('dialog', accept);
    check(/zklevel\.2 is the game's own again/.test(await page.locator('#filenote').textContent()),
          `the note says so: ${await page.locator('#filenote').textContent()}`);
    await started(page, `${base}/zkgame.html`);
    check((await folder()) === before, 'after a reload the folder is the game\'s own again');
  });

  await test('Files.EditorMadeFilesAreTakenByteForByte', async () => {
    // The native editor's levels and settings with many enemies and steps far beyond the
    // screen are files the game plays: the page takes each one as it is.
    const taps = (n, key) => Array.from({ length: n }, () => `tap ${key}`).join('\n');
    const save = (n) => `tap F6\ntype ${n}\ntap Return\ntap Escape\n`;
    const level = (x, y) => `tap F4\ntap Return\n${x ? `type ${x}\n` : ''}tap Return\n${y ? `type ${y}\n` : ''}tap Return\n`;
    const game = (bullet, player, frame) => 'tap F3\ntap Escape\ntap Escape\ntap Escape\n' +
      [bullet, player, frame].map((v) => (v ? `type ${v}\n` : '') + 'tap Return\n').join('') + 'tap Escape\ntap Y\n';
    const made = [
      ['zklevel.11', taps(1000, 'Insert') + '\n' + save(11), 14 + 12 * 1001],
      ['zklevel.12', taps(1199, 'Insert') + '\n' + save(12), 14 + 12 * 1200],
      ['zklevel.13', level('321', '') + save(13), 26],
      ['zklevel.14', level('400', '') + save(14), 26],
      ['zklevel.15', level('', '-250') + save(15), 26],
      ['zkrent.cfg', game('', '-2', ''), 21],
      ['zkrent.cfg', game('', '400', ''), 21],
      ['zkrent.cfg', game('300', '', ''), 21],
      ['zkrent.cfg', game('', '', '2000'), 21],
    ];
    await started(page, `${base}/zkedit.html`);
    const accept = (d) => d.accept();
    page.on('dialog', accept);
    for (const [name, script, size] of made) {
      const { folder, run } = nativeRun('zkedit', script);
      const bytes = fs.existsSync(path.join(folder, name)) ? fs.readFileSync(path.join(folder, name)) : Buffer.alloc(0);
      fs.rmSync(folder, { recursive: true, force: true });
      check(run.status === 0 && bytes.length === size, `the native editor made ${name} (${bytes.length} bytes, exit ${run.status})`);
      const taken = await page.evaluate(([n, b]) => window.zkUpload(n, new Uint8Array(b)), [name, Array.from(bytes)]);
      const kept = await page.evaluate((n) => Array.from(Module.FS.readFile('/game/' + n)), name);
      check(taken && Buffer.from(kept).equals(bytes), `${name} of ${size} bytes is taken byte for byte: ${await page.locator('#filenote').textContent()}`);
    }
    page.off('dialog', accept);
  });

  await test('Keys.BrowserShortcutsPassGameKeysDoNot', async () => {
    await started(page, `${base}/zkgame.html`);
    await page.waitForTimeout(500);
    await page.evaluate(() => {
      window.zkPrevented = {};
      // After the page's own handling: was the browser kept from acting? (Then kept from it
      // here in any case, so the test page stays.)
      window.addEventListener('keydown', (e) => {
        window.zkPrevented[(e.ctrlKey ? 'Ctrl+' : '') + (e.altKey && e.code !== 'AltLeft' ? 'Alt+' : '') + e.code] = e.defaultPrevented;
        if (e.code !== 'Tab') e.preventDefault();
      });
    });
    for (const key of ['F5', 'Control+KeyR', 'Control+Equal', 'Control+Minus', 'Control+KeyF', 'F12',
                       'Alt+ArrowLeft', 'Alt+ArrowRight',
                       'ArrowLeft', 'ArrowRight', 'ControlLeft', 'Control+ArrowRight', 'Pause'])
      await page.keyboard.press(key);
    const seen = await page.evaluate(() => window.zkPrevented);
    for (const code of ['F5', 'Ctrl+KeyR', 'Ctrl+Equal', 'Ctrl+Minus', 'Ctrl+KeyF', 'F12',
                        'Alt+ArrowLeft', 'Alt+ArrowRight'])
      check(seen[code] === false, `${code} is the browser's (${seen[code]})`);
    for (const code of ['ArrowLeft', 'ArrowRight', 'Ctrl+ControlLeft', 'Ctrl+ArrowRight', 'Pause'])
      check(seen[code] === true, `${code} is the game's (${seen[code]})`);
    await page.keyboard.press('Tab');
    check(await page.evaluate(() => document.activeElement !== document.getElementById('canvas')),
          'Tab leaves the canvas for the page');
  });

  await test('Pad.StubbedGamepadMovesTheShip', async () => {
    // navigator.getGamepads gives one pad whose left stick the test pushes right.
    // Without a pad the page never asks for pads; once one is connected it does, and the
    // legend shows the pad's buttons.
    await page.addInitScript(() => {
      window.zkPad = { axes: [0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      window.zkPadAsked = 0;
      navigator.getGamepads = () => {
        window.zkPadAsked++;
        return [Object.assign({ connected: true, id: 'test pad', index: 0 }, window.zkPad)];
      };
    });
    await started(page, `${base}/zkgame.html`);
    await playCalmLevel(page);
    await page.waitForTimeout(3000);
    check(await page.evaluate(() => window.zkPadAsked) === 0, 'no pad asked for in 3 s without one');
    check(await page.locator('#padlegend').count() === 0, 'no pad legend without a pad');
    await page.check('#usepad');  // the player says a pad is there: the page listens for it
    check(await page.locator('#padwait').count() === 1, 'the legend says to press a button on the pad');
    await page.evaluate(() => {
      const e = new Event('gamepadconnected');
      e.gamepad = navigator.getGamepads()[0];
      window.dispatchEvent(e);
    });
    const padLegend = await page.locator('#padlegend').textContent();
    check(/Start\s*choose in the menu/.test(padLegend) && /A, right trigger\s*fire/.test(padLegend),
          `the legend shows the pad's buttons: ${padLegend}`);
    await page.waitForTimeout(600);
    await page.evaluate(() => { window.zkPad.buttons[9].pressed = true; });  // Start: Enter
    await page.waitForTimeout(150);
    await page.evaluate(() => { window.zkPad.buttons[9].pressed = false; });
    await page.waitForTimeout(2600);
    const ship = shipCentre;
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
  const wasmSize = fs.statSync(path.join(site, 'zkpages.wasm')).size;
  check(modules.size <= 1, `both pages fetched the one module: ${[...modules].join(', ')}`);
  check(wasmSize <= 450 * 1024, `the module is at most 450 KB (${(wasmSize / 1024).toFixed(0)} KB)`);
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
      IDBFactory.prototype.open = function () { throw new DOMException('The user denied permission to access the database.', 'UnknownError'); };
    });
    await started(p, `${base}/zkedit.html`);
    const warning = () => p.locator('#storage').textContent();
    check(/keeps no files for this page/.test(await warning()) && await p.locator('#storage').isVisible(),
          `the page says so before any save: ${await warning()}`);
    check(!/UnknownError|denied/.test(await warning()), `in plain words: ${await warning()}`);
    p.once('dialog', (d) => d.accept());
    await p.evaluate(() => window.zkUpload('zklevel.64', new Uint8Array(14)));
    check(/zklevel\.64 is in this page only/.test(await p.locator('#filenote').textContent()),
          `an upload says where it went: ${await p.locator('#filenote').textContent()}`);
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

  await test('Storage.FullQuotaSaidBeforeTheFirstSaveAndAfterAReload', async () => {
    const { ctx, p } = await fresh({});
    const cdp = await ctx.newCDPSession(p);
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: base, quotaSize: 4096 });
    const warning = () => p.locator('#storage').textContent();
    for (const when of ['at the start', 'after a reload']) {
      await started(p, `${base}/zkedit.html`);
      check(await until(async () => /storage for this page is full/.test(await warning()), 3000),
            `${when} the page says the storage is full: ${await warning()}`);
    }
    await p.keyboard.press('Insert');
    await saveAs(p, 65);
    check(/zklevel\.65 saved in this page only.*full/.test(await warning()), `a save says where it went: ${await warning()}`);
    await shot(p, 'storage-full.png');
    await ctx.close();
  });

  await test('Storage.AbsentBothPagesStart', async () => {
    const { ctx, p } = await fresh({}, () => {
      Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
    });
    for (const program of ['zkgame', 'zkedit']) {
      await started(p, `${base}/${program}.html`);
      check(/keeps no files for this page/.test(await p.locator('#storage').textContent()), `${program}: the page says so`);
    }
    await p.goto(`${base}/`);
    await p.click('#forget');
    check(/nothing to forget/.test(await p.locator('#forgotten').textContent()), 'the start page\'s Forget says why not');
    await ctx.close();
  });

  await test('Keys.EscInFullscreenLeavesFullscreenFirst', async () => {
    // The keyboard lock takes every key of the table but Escape: the first Esc leaves
    // fullscreen and the game stays at its menu; the next one reaches the game.
    const { ctx, p } = await fresh({}, () => {
      const kb = navigator.keyboard;
      if (kb && kb.lock) {
        const lock = kb.lock.bind(kb);
        kb.lock = (codes) => { window.zkLocked = codes || 'every key'; return lock(codes); };
      }
    });
    await started(p, `${base}/zkgame.html`);
    await p.waitForTimeout(500);
    await p.click('#fullscreen');
    check(await until(() => p.evaluate(() => !!document.fullscreenElement && window.zkLocked)), 'the page is fullscreen with the lock');
    const locked = await p.evaluate(() => window.zkLocked);
    check(Array.isArray(locked) && !locked.includes('Escape') && locked.includes('KeyW') && locked.includes('ControlLeft'),
          `every key but Escape is locked: ${JSON.stringify(locked).slice(0, 80)}`);
    await shot(p, 'fullscreen.png');
    await p.keyboard.press('Escape');
    check(await until(() => p.evaluate(() => !document.fullscreenElement), 3000), 'Esc leaves fullscreen');
    await p.waitForTimeout(500);
    check(await p.evaluate(() => window.zkState === 'running'), 'the game is still at its menu');
    await p.keyboard.press('Escape');
    check(await until(() => p.evaluate(() => window.zkState === 'ended')), 'the next Esc reaches the game');
    await ctx.close();
  });

  await test('GamePage.RunTimeErrorEndsWithCode255', async () => {
    // A level cut short, laid into the folder past the upload check: the game's run-time
    // error report, and the page shows the program's own exit code.
    const { ctx, p } = await fresh({});
    await started(p, `${base}/zkgame.html`);
    await p.evaluate(() => Module.FS.writeFile('/game/zklevel.1', new Uint8Array(20)));
    await p.waitForTimeout(600);
    await p.keyboard.press('Enter');
    check(await until(() => p.evaluate(() => window.zkState === 'ended')), 'the game ends');
    const status = await p.locator('#status').textContent(), closingLine = await p.locator('#closing').textContent();
    check(await p.evaluate(() => window.zkExitStatus) === 255 && /exit code 255/.test(status),
          `the status has the exit code 255: ${status}`);
    check(/Run-time error 100/.test(closingLine), `the closing line is the report: ${closingLine}`);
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
    // A thumb slid from Left to Right without lifting it: the press moves with it, so the
    // ship goes left and then right (a Left that kept the finger would take it to the edge).
    const centre = async (id) => {
      const r = await p.locator(id).boundingBox();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    };
    const from = await centre('#touch-left'), to = await centre('#touch-right');
    const cdp = await ctx.newCDPSession(p);
    const touch = (type, at) => cdp.send('Input.dispatchTouchEvent',
      { type, touchPoints: at ? [{ x: at.x, y: at.y, id: 1 }] : [] });
    const start = shipCentre(await canvasPixels(p));
    await touch('touchStart', from);
    await p.waitForTimeout(300);
    const left = shipCentre(await canvasPixels(p));
    for (let i = 1; i <= 5; i++)
      await touch('touchMove', { x: from.x + (to.x - from.x) * i / 5, y: from.y });
    await p.waitForTimeout(700);
    await touch('touchEnd');
    await p.waitForTimeout(100);
    const right = shipCentre(await canvasPixels(p));
    check(left < start - 10 && right > start,
          `the press follows the thumb from Left to Right (ship at ${start}, ${left}, ${right})`);
    // Sideways, the picture takes the height and the controls stand beside it.
    await p.setViewportSize({ width: 844, height: 390 });
    await p.waitForTimeout(300);
    const pic = await p.locator('#canvas').boundingBox(), pad = await p.locator('#touch').boundingBox();
    await shot(p, 'phone-landscape.png');
    check(pic.height >= 380 && pad.x >= pic.x + pic.width - 1 && pad.y < pic.y + pic.height,
          `landscape: the picture ${Math.round(pic.width)} x ${Math.round(pic.height)}, the controls beside it at x ${Math.round(pad.x)}`);
    await p.setViewportSize({ width: 390, height: 844 });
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

  await test('Pacing.MenuSleepsUntilItsNextPictureAndWakesForAKey', async () => {
    // The title menu draws 20 pictures a second: the machine runs only in the display frames
    // where something falls due, yet misses none of its pictures, and a key wakes it in the
    // very next frame.
    const { ctx, p } = await fresh();
    await started(p, `${base}/zkgame.html`);
    await p.waitForTimeout(1000);
    await p.evaluate(() => {
      Module.zkPacing = { frames: 0, repeated: 0, skipped: 0, interval: 1000 / 60, woken: [] };
      window.addEventListener('keydown', () => { Module.zkPacing.pressedAt = Module.zkPacing.frames; }, true);
    });
    await p.waitForTimeout(3000);
    const menuPacing = await p.evaluate(() => JSON.parse(JSON.stringify(Module.zkPacing)));
    const seconds = menuPacing.frames / 60, pictures = menuPacing.frames - menuPacing.repeated;
    console.log(`  title menu: the machine ran in ${menuPacing.woken.length} of ${menuPacing.frames} display frames, ` +
                `${pictures} of them showed a new picture`);
    check(menuPacing.woken.length < 0.8 * menuPacing.frames,
          `the machine runs in ${menuPacing.woken.length} of ${menuPacing.frames} display frames at the menu`);
    check(pictures >= 18 * seconds && pictures <= 21 * seconds,
          `${pictures} pictures in ${menuPacing.frames} display frames: the menu's 20 a second`);
    await p.keyboard.press('Enter');
    await p.waitForTimeout(300);
    const after = await p.evaluate(() => Module.zkPacing);
    const first = after.woken.find((f) => f > after.pressedAt);
    check(after.pressedAt !== undefined && first === after.pressedAt + 1,
          `a key pressed in display frame ${after.pressedAt} runs the machine in frame ${first}`);
    await ctx.close();
  });

  await test('Pacing.CpuAndFramesInPlay', async () => {
    // Reported, not asserted: the page's renderer and GPU process while a level is played,
    // the picture 1280 x 960 on the page, and how the pictures fall on the display frames.
    const { ctx, p } = await fresh({ viewport: { width: 1400, height: 1040 } });
    await started(p, `${base}/zkgame.html`);
    await showPicture1280(p);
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
  finish('all web page tests passed');
})().catch((e) => {
  console.log(e.stack || String(e));
  process.exit(1);
});
