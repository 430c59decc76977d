// What the pages cost the browser against what any page costs it, in one run: floor pages
// that put a 320 x 200 picture on a canvas shown 1280 x 960 every display frame, every third
// display frame, or once (a static canvas), beside the game's page in play (fire held, the
// ship moving), the game's title menu and the editor's page at its level. CPU of Chromium's renderer, GPU
// and browser processes from /proc, headless without a GPU; each figure is printed as a
// ratio to its floor, min and median of the rounds (the machine is shared: the floor of the
// same round moves with it). Also the browser's threads: none polls for pads while no pad is
// connected. With a second site (an earlier build's), its title menu and play are measured
// in the same rounds too, and this build is given as a ratio to it. Needs playwright-core
// from tests/web (npm ci there).
//   node bench/web_page_cpu.js SITE [SECONDS] [ROUNDS] [EARLIER_SITE]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const webTests = path.join(__dirname, '..', 'tests', 'web');
const { chromium } = require(path.join(webTests, 'node_modules', 'playwright-core'));
const { which, serve, chromiumTimes, chromiumThreads, showPicture1280 } = require(path.join(webTests, 'page_support'));

const site = path.resolve(process.argv[2]);
const seconds = +(process.argv[3] || 6);
const rounds = +(process.argv[4] || 3);
const earlier = process.argv[5] ? path.resolve(process.argv[5]) : null;

// The floor pages: the same canvas, scaled as the game's page scales it, a picture put on it
// every `every` display frames (0: once).
function floorPage(every) {
  return `<!doctype html><html><body style="margin:0;background:#000">
<canvas id="c" width="320" height="200" style="width:1280px;height:960px;image-rendering:pixelated"></canvas>
<script>
const ctx = document.getElementById('c').getContext('2d', {alpha: false});
const picture = new ImageData(320, 200);
let n = 0;
function put() {
  const d = picture.data;
  for (let i = 0; i < d.length; i += 4) { d[i] = (i + n * 4) & 255; d[i + 1] = n & 255; d[i + 2] = 80; d[i + 3] = 255; }
  ctx.putImageData(picture, 0, 0);
}
put();
const every = ${every};
if (every) requestAnimationFrame(function frame() { if (++n % every === 0) put(); requestAnimationFrame(frame); });
</script></body></html>`;
}

const median = (v) => { const s = v.slice().sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

(async () => {
  const floors = fs.mkdtempSync(path.join(os.tmpdir(), 'zk-floor-'));
  fs.writeFileSync(path.join(floors, 'index.html'), '');
  for (const [name, every] of [['every', 1], ['third', 3], ['static', 0]])
    fs.writeFileSync(path.join(floors, `${name}.html`), floorPage(every));
  const [pages, floor, before] = await Promise.all([serve(site), serve(floors), earlier ? serve(earlier) : null]);
  const base = `http://127.0.0.1:${pages.address().port}`, floorBase = `http://127.0.0.1:${floor.address().port}`;
  const beforeBase = before ? `http://127.0.0.1:${before.address().port}` : null;
  const browser = await chromium.launch({
    executablePath: which('chromium') || which('chromium-browser'), headless: true,
    args: ['--disable-gpu', '--disable-dev-shm-usage', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'] });
  // Room for the 1280 x 960 picture beside the side panel: a picture wider than its box would
  // make the box scroll, which the page never does at its Fit scale.
  const page = await browser.newPage({ viewport: { width: 1600, height: 1120 } });
  const cost = async () => {
    const a = chromiumTimes(), t = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const b = chromiumTimes(), wall = (Date.now() - t) / 1000;
    const share = (k) => 100 * (b[k] - a[k]) / wall;
    return { renderer: share('renderer'), gpu: share('gpu'), browser: share('browser'),
             all: share('renderer') + share('gpu') + share('browser') };
  };
  const program = async (name, from = base) => {
    await page.goto(`${from}/${name}.html`);
    await page.waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
    await showPicture1280(page);
    await page.waitForTimeout(1500);
  };
  const figures = { every: [], third: [], static: [], play: [], menu: [], editor: [],
                    earlierMenu: [], earlierPlay: [] };
  // The game's title menu, then its first level in play (fire held, the ship moving).
  const game = async (from, menuFigures, playFigures, menuKey, playKey) => {
    await program('zkgame', from);
    menuFigures.push(kept[menuKey] = await cost());
    await page.keyboard.press('Enter');
    await page.waitForTimeout(2600);
    await page.keyboard.down('ControlLeft');
    await page.keyboard.down('ArrowRight');
    playFigures.push(kept[playKey] = await cost());
    await page.keyboard.up('ArrowRight');
    await page.keyboard.up('ControlLeft');
  };
  const kept = {};
  let padThreads = [];
  for (let round = 0; round < rounds; round++) {
    for (const name of ['every', 'third', 'static']) {
      await page.goto(`${floorBase}/${name}.html`);
      await page.waitForTimeout(1000);
      figures[name].push(kept[name] = await cost());
    }
    await game(base, figures.menu, figures.play, 'menu', 'play');
    padThreads = padThreads.concat(chromiumThreads().filter((n) => /gamepad|joystick/i.test(n)));
    await program('zkedit');
    figures.editor.push(kept.editor = await cost());
    if (beforeBase) await game(beforeBase, figures.earlierMenu, figures.earlierPlay, 'earlier menu', 'earlier play');
    const pct = (f) => `${f.renderer.toFixed(1)} + ${f.gpu.toFixed(1)} + ${f.browser.toFixed(1)} %`;
    console.log(`round ${round + 1} (renderer + GPU + browser process, % of one core): ` +
                Object.keys(kept).map((k) => `${k} ${pct(kept[k])}`).join('; '));
  }
  const ratio = (what, against) => figures[what].map((f, i) => f.all / figures[against][i].all);
  const line = (label, what, against, target) => {
    const r = ratio(what, against);
    const min = Math.min(...r), med = median(r);
    const named = { earlierPlay: 'earlier build in play', earlierMenu: 'earlier build at the title menu' };
    console.log(`${label}: ${med.toFixed(2)} x the ${named[against] || against + ' floor'} (min ${min.toFixed(2)}, median of ${r.length})` +
                (target ? ` - target at most ${target} x: ${med <= target ? 'met' : 'not met'}` : ''));
  };
  console.log(`floors, median: every frame ${median(figures.every.map((f) => f.all)).toFixed(1)} %, ` +
              `every third frame ${median(figures.third.map((f) => f.all)).toFixed(1)} %, ` +
              `static ${median(figures.static.map((f) => f.all)).toFixed(1)} % of one core`);
  line('game in play', 'play', 'every', 1.1);
  line('game title menu', 'menu', 'third', 1.1);
  // The editor puts a small picture every display frame (its blinking marker): the every
  // frame floor is its measure; beside the static floor for what an idle page could cost.
  line('editor', 'editor', 'every');
  line('editor', 'editor', 'static');
  if (beforeBase) {
    line('game in play', 'play', 'earlierPlay');
    line('game title menu', 'menu', 'earlierMenu');
    line('earlier build in play', 'earlierPlay', 'every');
    line('earlier build at the title menu', 'earlierMenu', 'third');
  }
  console.log(`pad polling threads while no pad is connected: ${padThreads.length ? padThreads.join(', ') : 'none'}`);
  await browser.close();
  pages.close();
  floor.close();
  if (before) before.close();
  fs.rmSync(floors, { recursive: true, force: true });
})().catch((e) => { console.log(e.stack || String(e)); process.exit(1); });
