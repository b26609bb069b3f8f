// The web build in a real browser: headless Chromium as a 360 x 640 touch phone, driven through
// puppeteer-core, against the page served from the build folder on 127.0.0.1.
//   node --test tests/web/browser_test.js   (scripts/test-web sets PHALANX_WEB_BUILD and NODE_PATH)
// The steps share one player: the page loads and draws, a tap starts level 1, a drag steers and wins
// it, the coins outlive a browser restart, and the kept copy starts with the server stopped.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { decode } = require('./png.js');

const build = process.env.PHALANX_WEB_BUILD || path.join(__dirname, '../../build/web');
const chromium = process.env.PHALANX_CHROMIUM || '/usr/bin/chromium';
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'phalanx-browser-'));
const phone = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let server, address, browser, page, lines = [];
const figures = {};

function serve() {
  server = spawn(process.execPath, [path.join(__dirname, '../../web/tools/serve.js'), build], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.stdout.once('data', (d) => resolve(String(d).trim()));
  });
}

async function open() {
  browser = await puppeteer.launch({
    executablePath: chromium, headless: 'new', userDataDir: profile,
    args: ['--no-sandbox', '--ignore-gpu-blocklist', '--use-gl=angle', '--use-angle=swiftshader-webgl',
           '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
  });
  page = await browser.newPage();
  lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  await page.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Phone) Mobile Safari/537.36' });
}

async function start() {
  const t0 = Date.now();
  await page.goto(address);
  await page.waitForFunction('window.phalanxLevelLoaded === true', { timeout: 180000 });
  return Date.now() - t0;
}

function waitForLine(pattern, ms) {
  const deadline = Date.now() + ms;
  return (async () => {
    for (;;) {
      const hit = lines.find((l) => pattern.test(l));
      if (hit) return hit;
      if (Date.now() > deadline) throw new Error('no console line matched ' + pattern + '; the last ones:\n' + lines.slice(-15).join('\n'));
      await sleep(100);
    }
  })();
}

// The blue soldiers on screen (the playfield between the HUD and the upgrade cards): how many
// pixels, and where their middle is, in CSS pixels.
async function crowd() {
  const img = decode(await page.screenshot());
  const k = img.width / phone.width;
  let n = 0, sx = 0, sy = 0;
  for (let y = Math.floor(img.height * 0.1); y < img.height * 0.78; y++) {
    for (let x = 0; x < img.width; x++) {
      const o = (y * img.width + x) * 4, r = img.pixels[o], g = img.pixels[o + 1], b = img.pixels[o + 2];
      if (r < 55 && b > 120 && b > 1.9 * g) { n++; sx += x; sy += y; }
    }
  }
  return { pixels: n / (k * k), x: n ? sx / n / k : NaN, y: n ? sy / n / k : NaN };
}

test.before(async () => {
  address = await serve();
  await open();
});

test.after(async () => {
  if (browser) await browser.close().catch(() => {});
  if (server) server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
  for (const [k, v] of Object.entries(figures)) console.log(`# ${k}: ${v}`);
});

test('the page loads with WebGL 2 and draws a lit frame with the blue crowd', async () => {
  figures['first frame (ms from navigation)'] = await start().then(() => page.evaluate('Math.round(window.phalanxFirstFrameMs)'));
  assert.ok(await page.evaluate(() => !!document.createElement('canvas').getContext('webgl2')), 'WebGL 2 is there');
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  assert.deepStrictEqual(size, [720, 1280], 'the drawing buffer has the device pixel ratio');
  await sleep(1000);
  const c = await crowd();
  assert.ok(c.pixels > 150, `blue crowd pixels on screen (${c.pixels.toFixed(0)})`);
  await page.evaluate('phalanxFps()');
  await sleep(3000);
  figures['frames a second on the menu'] = (await page.evaluate('phalanxFps()')).toFixed(1);
  assert.ok(!lines.some((l) => /pageerror|GL_INVALID/.test(l)), lines.filter((l) => /pageerror|GL_INVALID/.test(l)).join('\n'));
});

let steered;
test('a tap starts level 1, a drag steers the crowd toward it and wins the level', async () => {
  const coinsBefore = await page.evaluate('Module._phalanx_coins()');
  await page.touchscreen.tap(180, 360);  // "Tap To Play"
  const started = await waitForLine(/MissionStarted/, 10000);
  assert.match(started, /"level":0,/, 'the first level (index 0) started: ' + started);
  await sleep(300);
  const before = await crowd();
  // Drag a fifth of the screen to the left and hold: the crowd takes the left gates and wins.
  await page.touchscreen.touchStart(180, 520);
  for (let i = 1; i <= 20; i++) { await page.touchscreen.touchMove(180 - 4 * i, 520); await sleep(60); }
  await sleep(600);
  const after = await crowd();
  steered = { before: before.x, after: after.x };
  assert.ok(after.x < before.x - 12, `the crowd moved left on screen (${before.x.toFixed(0)} -> ${after.x.toFixed(0)} px)`);
  await page.evaluate('phalanxFps()');
  await sleep(3000);
  figures['frames a second in the level'] = (await page.evaluate('phalanxFps()')).toFixed(1);
  figures['wasm step a frame (ms)'] = (await page.evaluate('Module.phalanxStepMs')).toFixed(2);
  await waitForLine(/Level completed|Level failed/, 240000);
  await page.touchscreen.touchEnd();
  assert.ok(lines.some((l) => /Level completed/.test(l)), 'level 1 was won: ' + lines.filter((l) => /Level (completed|failed)/.test(l)).join());
  // The prize is paid after the win; the save that holds it reaches IndexedDB.
  await page.waitForFunction((c) => Module._phalanx_coins() > c, { timeout: 60000 }, coinsBefore);
  figures['coins after the win'] = await page.evaluate('Module._phalanx_coins()');
  const saved = await page.evaluate('window.phalanxSaved || 0');
  await page.waitForFunction((n) => (window.phalanxSaved || 0) > n, { timeout: 10000 }, saved).catch(() => {});
  await sleep(1000);
});

test('the coins are still there after the browser is restarted with the same profile', async () => {
  const coins = figures['coins after the win'];
  assert.ok(coins > 0);
  await browser.close();
  await open();
  await start();
  assert.strictEqual(await page.evaluate('Module._phalanx_coins()'), coins);
});

test('with the server stopped, the kept copy of the game still starts', async () => {
  // The service worker has kept every file once it runs the page.
  await page.waitForFunction(async () => {
    const reg = await navigator.serviceWorker.ready;
    const names = await caches.keys();
    if (!reg.active || names.length === 0) return false;
    const keys = await (await caches.open(names[0])).keys();
    return keys.some((r) => r.url.endsWith('phalanx_web.wasm')) && keys.some((r) => r.url.endsWith('phalanx_web.data'));
  }, { timeout: 30000, polling: 500 });
  server.kill();
  await new Promise((r) => server.once('exit', r));
  server = null;
  const response = await fetch(address).then(() => 'answered', () => 'refused');
  assert.strictEqual(response, 'refused', 'the server is down');
  await page.reload();
  await page.waitForFunction('window.phalanxLevelLoaded === true', { timeout: 180000 });
  await sleep(1000);
  const c = await crowd();
  assert.ok(c.pixels > 150, `the offline game draws the crowd (${c.pixels.toFixed(0)} px)`);
});
