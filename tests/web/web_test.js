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
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');

const [site, nativeBuild, outDir] = process.argv.slice(2).map((p) => p && path.resolve(p));

function skip(why) {
  console.log(`[  SKIPPED ] web pages: ${why}`);
  process.exit(0);
}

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

// ---- a tiny static server for the site ------------------------------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
function serve(root) {
  const server = http.createServer((req, res) => {
    const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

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

async function test(name, body) {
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
  page.on('pageerror', (e) => errors.push(e.message));

  await test('GamePage.MenuThenLevelInPlay', async () => {
    await started(page, `${base}/zkgame.html`);
    await page.waitForTimeout(1500);
    await shot(page, 'game-menu.png');
    menu = await canvasPixels(page);
    check(menu.length === 320 * 200 * 4, 'the menu is drawn in the 320 x 200 canvas');
    check(litPixels(menu) > 5000, 'the menu shows its picture');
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
  await context.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
  console.log(failures ? `${failures} check(s) failed` : 'all web page tests passed');
  process.exit(failures ? 1 : 0);
})().catch((e) => {
  console.log(e.stack || String(e));
  process.exit(1);
});
