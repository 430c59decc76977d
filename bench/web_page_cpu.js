// What the game's page costs the browser while a level is played, headless Chromium without a
// GPU: CPU of its renderer and GPU processes over the measured seconds, the picture shown
// 1280 x 960, fire held and the ship moving; and how the pictures fell on the display frames
// (shown twice, skipped). Needs playwright-core from tests/web (npm ci there).
//   node bench/web_page_cpu.js SITE [SECONDS]
'use strict';
const path = require('path');
const webTests = path.join(__dirname, '..', 'tests', 'web');
const { chromium } = require(path.join(webTests, 'node_modules', 'playwright-core'));
const { which, serve, chromiumTimes } = require(path.join(webTests, 'page_support'));

const site = path.resolve(process.argv[2]);
const seconds = +(process.argv[3] || 10);
serve(site).then(async (server) => {
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({
    executablePath: which('chromium') || which('chromium-browser'), headless: true,
    args: ['--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'] });
  const page = await browser.newPage({ viewport: { width: 1400, height: 1040 } });
  await page.goto(`${base}/zkgame.html`);
  await page.waitForFunction(() => window.zkState === 'running', null, { timeout: 30000 });
  await page.evaluate(() => {
    const c = document.getElementById('canvas');
    c.classList.add('fixed');
    c.style.width = '1280px';
    c.style.height = '960px';
  });
  const measure = async (what) => {
    await page.evaluate(() => { Module.zkPacing = { frames: 0, repeated: 0, skipped: 0, interval: 1000 / 60 }; });
    const a = chromiumTimes(), t = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const b = chromiumTimes(), wall = (Date.now() - t) / 1000;
    const p = await page.evaluate(() => Module.zkPacing);
    const share = (k) => (100 * (b[k] - a[k]) / wall).toFixed(2);
    console.log(`page ${what}: renderer ${share('renderer')} %, GPU process ${share('gpu')} % of one core; ` +
                `${p.frames} display frames, ${p.repeated} showed a picture twice, ${p.skipped} skipped`);
  };
  await page.waitForTimeout(1500);
  await measure('title menu');
  await page.keyboard.press('Enter');
  await page.waitForTimeout(2600);
  await page.keyboard.down('ControlLeft');
  await page.keyboard.down('ArrowRight');
  await measure('first level');
  await browser.close();
  server.close();
});
