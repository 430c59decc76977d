// What the game's page costs the browser while a level is played, headless Chromium without a
// GPU: CPU of its renderer and GPU processes over the measured seconds, the picture shown
// 1280 x 960, fire held and the ship moving; and how the pictures fell on the display frames
// (shown twice, skipped). Needs playwright-core from tests/web (npm ci there).
//   node bench/web_page_cpu.js SITE [SECONDS]
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { chromium } = require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'playwright-core'));

const site = path.resolve(process.argv[2]);
const seconds = +(process.argv[3] || 10);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.svg': 'image/svg+xml' };

// CPU seconds of this script's browser processes, by type (descendants of this process).
function times() {
  const parent = {}, cpu = {};
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent[pid] = f[1];
      cpu[pid] = (+f[11] + +f[12]) / 100;
    } catch (e) {}
  }
  const ours = (pid) => {
    for (let p = pid, n = 0; p && n < 20; p = parent[p], n++) if (+p === process.pid) return true;
    return false;
  };
  const out = { renderer: 0, gpu: 0 };
  for (const pid of Object.keys(cpu)) {
    if (!ours(pid)) continue;
    let cmd = '';
    try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1'); } catch (e) { continue; }
    if (/--type=renderer/.test(cmd)) out.renderer += cpu[pid];
    else if (/--type=gpu-process/.test(cmd)) out.gpu += cpu[pid];
  }
  return out;
}

const server = http.createServer((req, res) => {
  const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
  const file = path.join(site, name === '/' ? 'index.html' : name);
  if (!file.startsWith(site + path.sep)) return res.writeHead(403).end();
  fs.readFile(file, (err, data) => {
    if (err) return res.writeHead(404).end();
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(data);
  });
});
server.listen(0, '127.0.0.1', async () => {
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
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
    const a = times(), t = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const b = times(), wall = (Date.now() - t) / 1000;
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
