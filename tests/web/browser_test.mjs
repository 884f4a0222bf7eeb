// The web page in a real browser: Debian's Chromium, headless, loads the page served by
// Python's http.server, clicks play and watches the show: the frame rate, the intro's and
// the prism's pictures against the headless host's screenshots, the sound in the audio
// graph and in step with the picture, and Esc ending the show on the page's end screen. A
// page without "chin" shows the show's own message.
//
//   node --test tests/web/browser_test.mjs   (after scripts/web.sh and the test build)
// VOMPA_WEB_DIR (build/web) and VOMPA_NATIVE (build/test/host/vompa) say where they are.
//
// Chromium runs with --disable-frame-rate-limit: its headless display otherwise refreshes
// at 60 Hz, where the page shows 60 of the 70 retraces a second (each display frame the
// retrace due then); unthrottled, it behaves as a display faster than the VGA's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { differingPixels, readPng } from './png.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const webDir = resolve(process.env.VOMPA_WEB_DIR || join(root, 'build/web'));
const native = resolve(process.env.VOMPA_NATIVE || join(root, 'build/test/host/vompa'));
const retraceHz = 25175000 / 359200;
const measureSeconds = 10;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let work, server, origin, browser, page;

// Python's http.server on a free loopback port, serving `dir`.
async function serve(dir) {
  const child = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
    { cwd: dir, stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolvePort, reject) => {
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/port (\d+)/);
      if (m) resolvePort(Number(m[1]));
    });
    child.on('exit', () => reject(new Error('http.server ended: ' + text)));
  });
  return { child, origin: `http://127.0.0.1:${port}` };
}

// The native headless host's retraces: the first in mode 13h, and screenshots.
function nativeRun(frames) {
  const dir = mkdtempSync(join(work, 'native-'));
  for (const f of ['vompa.mod', 'chin']) copyFileSync(join(root, 'data', f), join(dir, f));
  const shots = frames.map((n) => ['--screenshot', `${n}:${n}.png`]).flat();
  const run = spawnSync(native, ['--headless', '--max-frames', String(Math.max(...frames)), '--trace', 'trace.txt', ...shots],
    { cwd: dir, env: { ...process.env, ULTRASND: '240,1,1,5' }, stdio: 'ignore' });
  assert.equal(run.status, 3, `${native} stops at the frame limit`);
  return dir;
}
function firstMode13h(traceText) {
  const line = traceText.split('\n').find((l) => l.split(' ')[1] === '19');
  return Number(line.split(' ')[0]);
}

async function click(id) {
  const [x, y] = await page.evaluate(`(() => { const r = document.getElementById('${id}').getBoundingClientRect();
    return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
  for (const type of ['mousePressed', 'mouseReleased'])
    await page.command('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
}
async function key(code, windowsVirtualKeyCode) {
  for (const type of ['keyDown', 'keyUp'])
    await page.command('Input.dispatchKeyEvent', { type, code, key: code, windowsVirtualKeyCode });
}
async function until(expression, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await page.evaluate(expression)) return;
    await sleep(50);
  }
  throw new Error(`not within ${seconds} s: ${expression}`);
}
async function openAndPlay(url) {
  page = await browser.openPage(1024, 800);
  await page.load(url);
  await until(`!document.getElementById('play').disabled`, 20);
  await click('play');
}

// What the page holds from the run below.
const seen = { captures: {}, window: null };

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'vompa-browser-'));
  // Served: the page as built, and a copy without "chin".
  symlinkSync(webDir, join(work, 'page'));
  mkdirSync(join(work, 'no-chin'));
  for (const f of readdirSync(webDir)) if (f !== 'chin') symlinkSync(join(webDir, f), join(work, 'no-chin', f));
  // And two whose program cannot start: without vompa.wasm, and with a damaged one.
  for (const dir of ['no-wasm', 'bad-wasm']) {
    mkdirSync(join(work, dir));
    for (const f of readdirSync(webDir)) if (f !== 'vompa.wasm') symlinkSync(join(webDir, f), join(work, dir, f));
  }
  writeFileSync(join(work, 'bad-wasm', 'vompa.wasm'), 'not a program');
  ({ child: server, origin } = await serve(work));
  browser = await launchChromium(['--disable-frame-rate-limit']);

  await openAndPlay(`${origin}/page/`);
  // Keep the canvas as shown at a few retraces after the mode switch: every source pixel's
  // block centre, read back from the enlarged canvas.
  await page.evaluate(`(() => {
    const v = window.vompa, canvas = document.getElementById('screen'), wanted = [60, 200, 420, 900];
    v.captures = {};
    v.onPresent = (entry) => {
      const k = entry.retrace - v.first13h;
      if (!wanted.includes(k)) return;
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const across = canvas.width / 320, down = canvas.height / 200, rgb = [];
      for (let y = 0; y < 200; ++y)
        for (let x = 0; x < 320; ++x) {
          const i = (Math.floor((y + 0.5) * down) * canvas.width + Math.floor((x + 0.5) * across)) * 4;
          rgb.push(data[i], data[i + 1], data[i + 2]);
        }
      v.captures[k] = { retrace: entry.retrace, rgb };
    };
  })()`);
  await until(`window.vompa.presented > 0`, 20);
  await sleep(1000);  // past the start: the queue settled, the first pictures caught

  await page.command('Performance.enable', {});
  const sample = async () => {
    const { metrics } = await page.command('Performance.getMetrics', {});
    const state = await page.evaluate(`(() => { const v = window.vompa;
      return { t: performance.now(), presented: v.presented, retrace: v.shown.retrace,
               level: v.sound.level(), starved: v.sound.report.starved }; })()`);
    return { busy: metrics.find((m) => m.name === 'TaskDuration').value, ...state };
  };
  const start = await sample();
  let loudest = 0;
  for (let i = 0; i < measureSeconds * 4; ++i) {
    await sleep(250);
    loudest = Math.max(loudest, (await sample()).level);
  }
  const end = await sample();
  seen.window = { start, end, loudest };
  seen.presents = await page.evaluate(`window.vompa.presents.filter((p) => p.t >= ${start.t} && p.t <= ${end.t})`);
  seen.rate = await page.evaluate(`window.vompa.sound.rate`);
  seen.first13h = await page.evaluate(`window.vompa.first13h`);
  await until(`window.vompa.shown.retrace > window.vompa.first13h + 900`, 10);
  seen.captures = await page.evaluate(`window.vompa.captures`);
});

// The server goes first: a process left running keeps the test runner from ending.
after(async () => {
  if (server) server.kill();
  if (browser) await browser.close();
  if (work) rmSync(work, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});

// The main thread's busy share is a speed figure, printed here and measured by
// scripts/measure_web.mjs, not tested.
test('presents 70 frames a second', () => {
  const { start, end } = seen.window;
  const seconds = (end.t - start.t) / 1000;
  const rate = (end.presented - start.presented) / seconds;
  const busy = (end.busy - start.busy) / seconds;
  console.log(`presented ${rate.toFixed(2)} frames/s over ${seconds.toFixed(1)} s, retraces ${((end.retrace - start.retrace) / seconds).toFixed(2)}/s, main thread busy ${(busy * 100).toFixed(1)} %`);
  assert.ok(Math.abs(rate - retraceHz) <= 1, `presented ${rate} frames/s`);
});

// Retraces are counted from the mode switch: start-up takes real time in the page and
// next to none in virtual time. Where the switch falls between two retraces decides on
// which of them the intro's first frame lands, so the page may run one retrace early or
// late against the headless host; the intro flickers between two pictures from one
// retrace to the next, so that is told apart. The last picture is the prism's, moving at
// every frame timer tick: the page's show must have kept the headless host's time through
// the intro.
test('shows the intro and the prism as the headless host does', () => {
  const offsets = Object.keys(seen.captures).map(Number);
  assert.ok(offsets.length >= 3 && offsets.includes(900), `pictures caught at ${offsets} retraces after the mode switch`);
  const first = firstMode13h(readFileSync(join(nativeRun([Math.max(...offsets) + 2]), 'trace.txt'), 'utf8'));
  const shots = nativeRun(offsets.flatMap((k) => [first + k - 1, first + k, first + k + 1]));
  for (const k of offsets) {
    const shown = Buffer.from(seen.captures[k].rgb);
    const counts = [-1, 0, 1].map((d) => differingPixels(readPng(join(shots, `${first + k + d}.png`)).rgb, shown));
    assert.ok(counts.includes(0), `${k} retraces after the mode switch, against the headless host's one before, at and after: ${counts} of 64000 pixels differ`);
  }
});

test('the audio graph plays the music without a gap', () => {
  const { start, end, loudest } = seen.window;
  assert.ok(loudest > 0.01, `loudest level ${loudest}`);
  assert.equal(end.starved - start.starved, 0, 'frames of silence for want of sound');
});

test('the sound follows the picture within a frame', () => {
  const frameMs = 1000 / retraceHz;
  const presents = seen.presents;
  assert.ok(presents.length > 500);
  // Where the audio clock stood when each picture came up, against the picture's own sound.
  const lags = presents.map((p) => (p.measured - p.mark) / seen.rate * 1000);
  const outside = lags.filter((l) => Math.abs(l) > frameMs);
  lags.sort((a, b) => a - b);
  console.log(`sound minus picture: ${lags[0].toFixed(1)} .. ${lags[lags.length - 1].toFixed(1)} ms, median ${lags[lags.length >> 1].toFixed(1)} ms`);
  assert.ok(outside.length <= presents.length / 100, `${outside.length} of ${presents.length} pictures off by more than a frame`);
  // And that clock ran at the sound's own rate, not stalled.
  const a = presents[0], b = presents[presents.length - 1];
  const clockRate = (b.measured - a.measured) / ((b.t - a.t) / 1000);
  assert.ok(Math.abs(clockRate / seen.rate - 1) < 0.02, `the sound advanced ${clockRate} frames/s`);
});

test('Esc ends the show with the end screen', async () => {
  await key('Escape', 27);
  await until(`!document.getElementById('end').hidden`, 10);
  assert.equal(await page.evaluate(`document.getElementById('status').textContent`), '');
});

test('a missing file shows the show\'s message in the page', async () => {
  await openAndPlay(`${origin}/no-chin/?silent`);
  await until(`!document.getElementById('end').hidden`, 20);
  const text = await page.evaluate(`document.getElementById('end-console').textContent`);
  assert.match(text, /Couldn't load chin!/);
});

test('a missing or damaged vompa.wasm is said on the page, and Play stays off', async () => {
  for (const dir of ['no-wasm', 'bad-wasm']) {
    page = await browser.openPage(1024, 800);
    await page.load(`${origin}/${dir}/`);
    await until(`document.getElementById('note').textContent.startsWith('The program could not be started')`, 20);
    assert.equal(await page.evaluate(`document.getElementById('play').disabled`), true, dir);
  }
});
