// The web page in a real browser: Debian's Chromium, headless, loads the page served by
// Python's http.server, clicks play and watches the show: the frame rate, the intro's and
// the prism's pictures against the headless host's screenshots, the sound in the audio
// graph and in step with the picture, and Esc ending the show on the page's end screen. A
// page without "chin" shows the show's own message.
// Then the player: the worker's part map against the stored parts, every key and control
// (pause, steps, seeks, parts, volume, mute, full screen, screenshot, help), a drag across
// the seek bar against the headless host's pictures of the previews, links to a moment,
// the checks before Play, the page without the card, phone and wide windows and a frame
// on another origin.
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
  // The pointer moves there first, as a hand does: controls hidden while playing come back.
  await page.command('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  await sleep(50);
  const there = await page.evaluate(`(() => { const e = document.elementFromPoint(${x}, ${y}); return e && (e.id || e.tagName); })()`);
  assert.equal(there, id, `the pointer at ${id} is on ${there}`);
  for (const type of ['mousePressed', 'mouseReleased'])
    await page.command('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
}
async function key(code, windowsVirtualKeyCode, extra = {}) {
  for (const type of ['keyDown', 'keyUp'])
    await page.command('Input.dispatchKeyEvent', { type, code, key: code, windowsVirtualKeyCode, ...extra });
}
async function until(expression, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await page.evaluate(expression)) return;
    await sleep(50);
  }
  throw new Error(`not within ${seconds} s: ${expression}`);
}
async function openAndPlay(url, width = 1024, height = 800, mobile = false) {
  page = await browser.openPage(width, height, mobile);
  await page.load(url);
  await until(`!document.getElementById('play').disabled`, 20);
  await page.evaluate(capturing);
  await click('play');
}
// In the page: the canvas read back as the 320 x 200 picture it enlarges (every source
// pixel's block centre), and the first picture of a run kept as it came up.
const capturing = `(() => {
  const canvas = document.getElementById('screen');
  window.captureScreen = () => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const across = canvas.width / 320, down = canvas.height / 200, rgb = [];
    for (let y = 0; y < 200; ++y)
      for (let x = 0; x < 320; ++x) {
        const i = (Math.floor((y + 0.5) * down) * canvas.width + Math.floor((x + 0.5) * across)) * 4;
        rgb.push(data[i], data[i + 1], data[i + 2]);
      }
    return rgb;
  };
  window.vompa.onPresent = (entry) => {
    if (!window.firstShown) window.firstShown = { retrace: entry.retrace, rgb: window.captureScreen() };
  };
})()`;

// What the page holds from the run below.
const seen = { captures: {}, window: null };

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'vompa-browser-'));
  // Served: the page as built, and a copy without "chin".
  symlinkSync(webDir, join(work, 'page'));
  mkdirSync(join(work, 'no-chin'));
  for (const f of readdirSync(webDir)) if (f !== 'chin') symlinkSync(join(webDir, f), join(work, 'no-chin', f));
  // Without the program, and with a damaged one.
  for (const dir of ['no-wasm', 'bad-wasm']) {
    mkdirSync(join(work, dir));
    for (const f of readdirSync(webDir)) if (f !== 'vompa.wasm') symlinkSync(join(webDir, f), join(work, dir, f));
  }
  writeFileSync(join(work, 'bad-wasm', 'vompa.wasm'), readFileSync(join(webDir, 'vompa.wasm')).subarray(0, 5000));
  // A page that embeds the player, to be opened from the other origin.
  writeFileSync(join(work, "embed.html"), `<!doctype html><title>embed</title><body><script>
    const f = document.createElement('iframe');
    f.allow = new URLSearchParams(location.search).get('allow');
    f.width = 800; f.height = 600;
    f.onload = () => { f.dataset.loaded = '1'; };
    f.src = location.href.replace('//localhost:', '//127.0.0.1:').replace(/embed\.html.*/, 'page/');
    document.body.appendChild(f);
  </script>`);
  ({ child: server, origin } = await serve(work));
  browser = await launchChromium(['--disable-frame-rate-limit']);

  await openAndPlay(`${origin}/page/`);
  // Keep the canvas as shown at a few retraces after the mode switch: every source pixel's
  // block centre, read back from the enlarged canvas.
  await page.evaluate(`(() => {
    const v = window.vompa, wanted = [60, 200, 420, 900];
    v.captures = {};
    v.onPresent = (entry) => {
      const k = entry.retrace - v.first13h;
      if (wanted.includes(k)) v.captures[k] = { retrace: entry.retrace, rgb: window.captureScreen() };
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

// ---- The player.
const parts = readFileSync(join(root, 'tests/show/golden/parts.txt'), 'utf8').split('\n')
  .filter((l) => l && !l.startsWith('#')).map((l) => { const m = l.match(/^(.*): (\d+) (\d+)$/); return { name: m[1], start: Number(m[2]) }; });
const lastRetrace = 10443;  // the show's end with the card (host/session/show_length.h)

// The headless host's pictures at these retraces, as 320 x 200 RGB.
function nativePictures(retraces) {
  const wanted = [...new Set(retraces)];
  const dir = nativeRun(wanted);
  return Object.fromEntries(wanted.map((n) => [n, readPng(join(dir, `${n}.png`)).rgb]));
}
const shown = () => page.evaluate(`window.vompa.shown.retrace`);
const screenNow = async () => Buffer.from(await page.evaluate(`window.captureScreen()`));
// Waits until the page shows `retrace` with nothing under way, and returns its picture.
async function landsOn(retrace, seconds = 10) {
  await until(`window.vompa.shown && window.vompa.shown.retrace === ${retrace} && !window.vompa.seekAsked`, seconds);
  return screenNow();
}
function samePicture(actual, expected, what) {
  assert.equal(differingPixels(expected, actual), 0, `${what}: pixels differ from the headless host's`);
}
async function loudness(ms) {
  let loudest = 0;
  for (const end = Date.now() + ms; Date.now() < end;) {
    loudest = Math.max(loudest, await page.evaluate(`window.vompa.sound.level()`));
    await sleep(40);
  }
  return loudest;
}
async function seekBarPoint(retrace) {
  return page.evaluate(`(() => { const r = document.getElementById('parts').getBoundingClientRect(), s = document.getElementById('seek').getBoundingClientRect();
    return [r.left + r.width * ${retrace} / ${lastRetrace}, s.top + s.height / 2]; })()`);
}
// The retrace the seek bar gives at a point, as the page works it out.
const barRetrace = (x) => page.evaluate(`(() => { const r = document.getElementById('parts').getBoundingClientRect();
  return Math.max(1, Math.round(Math.min(1, Math.max(0, (${x} - r.left) / r.width)) * ${lastRetrace})); })()`);

test('the worker maps the parts as stored and makes a preview every 2 s', async () => {
  await until(`window.vompaPlayer.previewsMs !== null`, 30);
  const player = await page.evaluate(`(() => { const p = window.vompaPlayer;
    return { map: p.map, previews: p.previews.map((v) => v.retrace), mapMs: p.mapMs, previewsMs: p.previewsMs,
             workerHeap: p.workerHeapBytes, firstPicture: p.firstPicture }; })()`);
  assert.deepEqual(player.map.starts, parts.map((p) => p.start));
  assert.equal(player.map.last, lastRetrace);
  assert.ok(player.previews.length >= 70 && player.previews.every((r) => r % 140 === 0), `previews at ${player.previews}`);
  // Memory once the worker has gone: the JavaScript heap and the program's.
  await sleep(500);
  await page.command('HeapProfiler.collectGarbage', {});
  const { usedSize } = await page.command('Runtime.getHeapUsage', {});
  const wasm = await page.evaluate(`Module.HEAPU8.buffer.byteLength`);
  // The previews' buffers lie outside the JavaScript heap's count: added as they are.
  const previews = await page.evaluate(`window.vompaPlayer.previews.reduce((n, p) => n + p.pixels.byteLength + p.palette.byteLength, 0)`);
  const mib = (usedSize + wasm + previews) / 1048576;
  // Figures only (scripts/measure_web.mjs measures them against their goals).
  console.log(`# map ${player.mapMs.toFixed(0)} ms, ${player.previews.length} previews ${player.previewsMs.toFixed(0)} ms, the worker's heap ${(player.workerHeap / 1048576).toFixed(1)} MiB; Play to first picture ${player.firstPicture.toFixed(0)} ms; page memory ${mib.toFixed(1)} MiB (JavaScript ${(usedSize / 1048576).toFixed(1)}, program ${(wasm / 1048576).toFixed(1)}, previews ${(previews / 1048576).toFixed(1)})`);
});

test('keys: pause, steps, j and l, arrows, digits, parts, Home, as the headless host shows them', async () => {
  const href = await page.evaluate(`location.href`);
  await key('Space', 32);
  await until(`window.vompa.paused`, 5);
  await sleep(300);
  const r = await shown();
  assert.ok(r > 720 && r < 9000, `paused at ${r}`);
  const want = nativePictures([r, r + 1, r - 701, r + 70, 5222, 4481, 6163]);
  await key('Period', 190);
  samePicture(await landsOn(r + 1), want[r + 1], '. (one on)');
  await key('Comma', 188);
  samePicture(await landsOn(r), want[r], ', (one back)');
  await key('KeyJ', 74);
  samePicture(await landsOn(r - 701), want[r - 701], 'j');
  await key('KeyL', 76);
  samePicture(await landsOn(r), want[r], 'j then l');
  await key('ArrowLeft', 37);
  samePicture(await landsOn(r - 701), want[r - 701], 'Left');
  await key('ArrowRight', 39);
  await landsOn(r);
  await page.command('Input.dispatchKeyEvent', { type: 'rawKeyDown', code: 'ShiftLeft', key: 'Shift', windowsVirtualKeyCode: 16, modifiers: 8 });
  await key('ArrowRight', 39, { modifiers: 8 });
  await page.command('Input.dispatchKeyEvent', { type: 'keyUp', code: 'ShiftLeft', key: 'Shift', windowsVirtualKeyCode: 16 });
  samePicture(await landsOn(r + 70), want[r + 70], 'Shift+Right');
  await key('Digit5', 53, { key: '5', text: '5' });
  samePicture(await landsOn(5222), want[5222], '5 (50 %)');
  assert.equal(await page.evaluate(`document.getElementById('part-name').textContent`), 'picture');
  assert.match(await page.evaluate(`document.getElementById('time').textContent`), /^1:14 \/ 2:29$/);
  await key('PageDown', 34);
  samePicture(await landsOn(6163), want[6163], 'Page Down');
  await key('PageUp', 33);
  samePicture(await landsOn(4481), want[4481], 'Page Up just after a start');
  assert.ok(await page.evaluate(`window.vompa.paused`), 'the seeks kept the pause');
  await key('KeyK', 75);
  await until(`!window.vompa.paused && window.vompa.shown.retrace > 4600`, 5);
  await key('Home', 36);
  await until(`window.vompa.shown.retrace < 200`, 10);
  assert.equal(await page.evaluate(`location.href`), href, 'the address is as it was');
});

test('mute silences the analyser; m, the button and the volume keys', async () => {
  await key('Digit3', 51, { key: '3', text: '3' });
  await until(`window.vompa.shown.retrace > 3140`, 10);
  assert.ok(await loudness(600) > 0.01, 'sound before muting');
  await key('KeyM', 77);
  await sleep(200);
  assert.ok(await loudness(600) < 1e-4, 'silent once muted');
  assert.equal(await page.evaluate(`document.getElementById('mute').getAttribute('aria-pressed')`), 'true');
  await click('mute');
  assert.ok(await loudness(600) > 0.01, 'sound again');
  await key('Minus', 189);
  await key('Minus', 189);
  assert.equal(await page.evaluate(`window.vompa.sound.gain.gain.value.toFixed(2)`), '0.80');
  await key('Equal', 187);
  assert.equal(await page.evaluate(`document.getElementById('volume').value`), '90');
  await key('Equal', 187);
});

test('a drag across the seek bar shows each preview exactly; the release lands exactly with the sound', async () => {
  const previews = await page.evaluate(`window.vompaPlayer.previews.map((p) => p.retrace)`);
  const [x0, y] = await seekBarPoint(2000);
  const pressed = await barRetrace(x0);
  await page.command('Input.dispatchMouseEvent', { type: 'mousePressed', x: x0, y, button: 'left', clickCount: 1 });
  await until(`window.vompa.seeks.length && window.vompa.seeks[window.vompa.seeks.length - 1].retrace === ${pressed}`, 10);
  const want = nativePictures([...previews, 7000]);
  for (const p of previews) {
    const [x] = await seekBarPoint(p);
    await page.command('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y, button: 'left', buttons: 1 });
    await until(`window.vompaPlayer.previewShown === ${p}`, 5);
    samePicture(await screenNow(), want[p], `the preview at ${p}`);
  }
  const [x1] = await seekBarPoint(7000);
  const released = await barRetrace(x1);
  await page.command('Input.dispatchMouseEvent', { type: 'mouseMoved', x: x1, y, button: 'left', buttons: 1 });
  await page.command('Input.dispatchMouseEvent', { type: 'mouseReleased', x: x1, y, button: 'left', clickCount: 1 });
  await until(`window.firstAfter = window.vompa.presents.find((p) => p.retrace === ${released}), !!window.firstAfter`, 10);
  if (released === 7000) samePicture(Buffer.from(await page.evaluate(`window.captureScreen()`)), want[7000], 'the release');
  await until(`window.vompa.shown.retrace > ${released + 70}`, 5);
  assert.ok(await loudness(500) > 0.01, 'the sound is back');
  // In step again: the pictures after the release come up within a frame of their sound.
  const lags = await page.evaluate(`window.vompa.presents.filter((p) => p.retrace > ${released + 35}).map((p) => (p.measured - p.mark) / window.vompa.sound.rate * 1000)`);
  assert.ok(lags.length > 20 && lags.filter((l) => Math.abs(l) > 1000 / retraceHz).length <= 2, `lags ${lags.slice(0, 10)}`);
  const latencies = await page.evaluate(`window.vompaPlayer.scrubLatencies`);
  latencies.sort((a, b) => a - b);
  const seeks = await page.evaluate(`window.vompa.seeks.map((s) => s.ms)`);
  console.log(`# scrub: preview up ${latencies[latencies.length >> 1].toFixed(1)} ms after the move (median), at most ${latencies[latencies.length - 1].toFixed(1)}; seeks ${seeks.map((m) => m.toFixed(0)).join(', ')} ms`);
});

test('the other keys: fast-forward, timeline, help, screenshot, full screen and Esc leaving it', async () => {
  const before = await shown();
  await page.command('Input.dispatchKeyEvent', { type: 'rawKeyDown', code: 'Tab', key: 'Tab', windowsVirtualKeyCode: 9 });
  for (let i = 0; i < 20; ++i) {
    await page.command('Input.dispatchKeyEvent', { type: 'rawKeyDown', code: 'Tab', key: 'Tab', windowsVirtualKeyCode: 9, autoRepeat: true });
    await sleep(50);
  }
  await page.command('Input.dispatchKeyEvent', { type: 'keyUp', code: 'Tab', key: 'Tab', windowsVirtualKeyCode: 9 });
  const after = await shown();
  assert.ok(after - before > 140, `Tab held for 1 s ran ${after - before} retraces`);
  await key('KeyO', 79);
  assert.ok(await page.evaluate(`window.vompaPlayer.pinned`));
  await key('KeyO', 79);
  await key('Slash', 191, { key: '?', text: '?', modifiers: 8 });
  assert.equal(await page.evaluate(`document.getElementById('help').hidden`), false);
  await click('help-close');
  assert.equal(await page.evaluate(`document.getElementById('help').hidden`), true);
  await click('keys');
  assert.equal(await page.evaluate(`document.getElementById('help').hidden`), false);
  await key('Escape', 27);
  assert.equal(await page.evaluate(`document.getElementById('help').hidden`), true, 'Esc closes the keys first');
  // A click on the picture keeps the controls up; the volume slider takes its arrows.
  await click('screen');
  assert.ok(await page.evaluate(`window.vompaPlayer.pinned`));
  await click('screen');
  await page.evaluate(`document.getElementById('volume').focus()`);
  await key('ArrowLeft', 37);
  assert.equal(await page.evaluate(`window.vompa.sound.gain.gain.value.toFixed(2)`), '0.90');
  await key('ArrowRight', 39);
  await page.evaluate(`document.activeElement.blur()`);
  const downloads = mkdtempSync(join(work, 'downloads-'));
  await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await key('F12', 123);
  await until(`window.vompaPlayer.lastScreenshot === 'vompa-0001.png'`, 5);
  const deadline = Date.now() + 5000;
  while (!readdirSync(downloads).includes('vompa-0001.png') && Date.now() < deadline) await sleep(100);
  // The browser writes RGBA: its header's size is what matters here.
  const header = readFileSync(join(downloads, 'vompa-0001.png')).subarray(16, 24);
  assert.deepEqual([header.readUInt32BE(0), header.readUInt32BE(4)], [1600, 1200]);
  await key('KeyF', 70);
  await until(`!!document.fullscreenElement`, 5);
  await key('Escape', 27);
  await until(`!document.fullscreenElement`, 5);
  await sleep(500);
  assert.equal(await page.evaluate(`window.vompa.ended`), false, 'Esc in full screen only left it');
  await click('fullscreen');
  await until(`!!document.fullscreenElement`, 5);
  await click('fullscreen');
  await until(`!document.fullscreenElement`, 5);
  const [x, y] = await page.evaluate(`(() => { const r = document.getElementById('screen').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 3]; })()`);
  for (const clickCount of [1, 2])
    for (const type of ['mousePressed', 'mouseReleased']) await page.command('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount });
  await until(`!!document.fullscreenElement`, 5);
  await key('KeyF', 70);
  await until(`!document.fullscreenElement`, 5);
  assert.equal(await page.evaluate(`window.vompa.ended`), false);
});

test('the copied link starts there; the pause and play button', async () => {
  await click('pause');
  await until(`window.vompa.paused`, 5);
  await sleep(200);
  const r = await shown();
  await click('copy-link');
  await until(`!!window.vompaPlayer.lastLink`, 5);
  const link = await page.evaluate(`window.vompaPlayer.lastLink`);
  assert.equal(link, `${origin}/page/#t=f${r}`);
  await click('pause');
  await until(`!window.vompa.paused`, 5);
  const main = page;
  await openAndPlay(link);
  await until(`!!window.firstShown`, 20);
  assert.equal(await page.evaluate(`window.firstShown.retrace`), r);
  samePicture(Buffer.from(await page.evaluate(`window.firstShown.rgb`)), nativePictures([r])[r], 'the link\'s moment');
  await page.command('Page.close', {}).catch(() => {});
  page = main;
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

// The Play screen warns of the intro's flashing and offers the calm view beside Play; the
// browser remembers the choice. Calm, the intro's pictures are blends, none of them the
// headless host's; the key C goes back to the exact pictures (the prism's, to the pixel).
test('the calm view: a remembered choice beside Play, and the key C', async () => {
  page = await browser.openPage(1024, 800);
  const url = `${origin}/page/`;
  await page.load(url);
  await until(`!document.getElementById('play').disabled`, 20);
  assert.match(await page.evaluate(`document.getElementById('warning').textContent`), /flashing lights/);
  assert.equal(await page.evaluate(`document.getElementById('calm').checked`), false);
  await click('calm');
  assert.equal(await page.evaluate(`localStorage.getItem('vompa.calm')`), '1');
  await page.load(url);
  await until(`!document.getElementById('play').disabled`, 20);
  assert.equal(await page.evaluate(`document.getElementById('calm').checked`), true);
  await page.evaluate(capturing);
  await click('play');
  await page.evaluate(`(() => {
    const v = window.vompa;
    v.captures = {};
    v.onPresent = (entry) => {
      if (v.first13h === null) return;
      const k = entry.retrace - v.first13h;
      if (k === 200 || k === 900) v.captures[k] = window.captureScreen();
    };
  })()`);
  await until(`window.vompa.captures[200] !== undefined`, 30);
  await key('KeyC', 67);
  assert.equal(await page.evaluate(`localStorage.getItem('vompa.calm')`), '0');
  await until(`window.vompa.captures[900] !== undefined`, 30);
  const captures = await page.evaluate(`window.vompa.captures`);
  const first = firstMode13h(readFileSync(join(nativeRun([902]), 'trace.txt'), 'utf8'));
  const shots = nativeRun([199, 200, 201, 899, 900, 901].map((k) => first + k));
  const against = (k) => [-1, 0, 1].map((d) =>
    differingPixels(readPng(join(shots, `${first + k + d}.png`)).rgb, Buffer.from(captures[k])));
  assert.ok(!against(200).includes(0), `calm, 200 retraces in: ${against(200)} pixels differ from the exact ones`);
  assert.ok(against(900).includes(0), `after C, 900 retraces in: ${against(900)} pixels differ from the exact ones`);
});

// Each link starts at its moment after Play, with the headless host's picture there.
test('links to a moment: #t=prism, #t=1:30, #t=90, ?t=90, #t=f5000', async () => {
  // Where the native program's --start-at starts the same moment.
  const nativeStart = (when) => {
    const dir = mkdtempSync(join(work, 'start-'));
    for (const f of ['vompa.mod', 'chin']) copyFileSync(join(root, 'data', f), join(dir, f));
    spawnSync(native, ['--headless', '--start-at', when, '--max-frames', '9000', '--trace', 'trace.txt'],
      { cwd: dir, env: { ...process.env, ULTRASND: '240,1,1,5' }, stdio: 'ignore' });
    return Number(readFileSync(join(dir, 'trace.txt'), 'utf8').split(' ')[0]);
  };
  const at90 = nativeStart('1:30');
  assert.equal(nativeStart('prism'), parts.find((p) => p.name === 'prism').start);
  const cases = [['#t=prism', nativeStart('prism')], ['#t=1:30', at90], ['#t=90', at90], ['?t=90', at90], ['#t=f5000', nativeStart('f5000')]];
  const want = nativePictures(cases.map(([, r]) => r));
  for (const [suffix, retrace] of cases) {
    await openAndPlay(`${origin}/page/${suffix}`);
    await until(`!!window.firstShown`, 20);
    assert.equal(await page.evaluate(`window.firstShown.retrace`), retrace, suffix);
    samePicture(Buffer.from(await page.evaluate(`window.firstShown.rgb`)), want[retrace], suffix);
    assert.equal(await page.evaluate(`location.href`), `${origin}/page/${suffix}`, 'the address is as it was');
    await page.command('Page.close', {}).catch(() => {});
  }
});

test('before Play the page says what is wrong with the program or a file', async () => {
  const cases = [['no-chin/', /Couldn't load chin!/, false], ['no-wasm/', /vompa\.wasm\) could not be loaded/, true],
    ['bad-wasm/', /vompa\.wasm\) is damaged/, true]];
  for (const [dir, message, blocked] of cases) {
    page = await browser.openPage(1024, 800);
    await page.load(`${origin}/${dir}`);
    await until(`document.getElementById('problem').textContent.length > 0`, 20);
    assert.match(await page.evaluate(`document.getElementById('problem').textContent`), message, dir);
    if (blocked) assert.equal(await page.evaluate(`document.getElementById('play').disabled`), true);
    await page.command('Page.close', {}).catch(() => {});
  }
});

test('without the sound card the page says the show waits before the figure until Esc', async () => {
  await openAndPlay(`${origin}/page/?silent`);
  assert.match(await page.evaluate(`document.getElementById('note').textContent`), /waits at the page before the figure until you press Esc/);
  await until(`window.vompaPlayer.map && window.vompa.shown`, 20);
  await key('Digit9', 57, { key: '9', text: '9' });
  await until(`!document.getElementById('hold-note').hidden`, 10);
  assert.ok(await page.evaluate(`window.vompa.shown.retrace >= window.vompaPlayer.map.hold`));
  await key('Escape', 27);
  await until(`!document.getElementById('end').hidden`, 10);
  await page.command('Page.close', {}).catch(() => {});
});

// The controls at a phone's and a wide window's size: named, reachable with a visible
// focus, 44 px to touch, 3:1 for their edges and 4.5:1 for their text, hidden while the
// show plays until the pointer moves; a tap on the seek bar seeks.
function luminance(rgb) {
  const [r, g, b] = rgb.map((v) => { v /= 255; return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
const contrast = (a, b) => { const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
for (const [name, width, height, mobile] of [['phone', 390, 844, true], ['wide', 1920, 1080, false]]) {
  test(`the controls at ${name} size`, async () => {
    await openAndPlay(`${origin}/page/`, width, height, mobile);
    await until(`window.vompa.shown && window.vompaPlayer.map`, 20);
    const controls = await page.evaluate(`[...document.querySelectorAll('#controls button, #controls input:not([hidden]), #controls a, #seek')].map((e) => {
      const r = e.getBoundingClientRect(), s = getComputedStyle(e);
      const label = e.getAttribute('aria-label') || e.textContent.trim();
      return { id: e.id || e.tagName, label, w: r.width, h: r.height, inside: r.left >= 0 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5,
               color: s.color, border: s.borderTopColor, borderWidth: parseFloat(s.borderTopWidth), background: s.backgroundColor };
    })`);
    const rgb = (c) => c.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
    for (const c of controls) {
      assert.ok(c.label, `${c.id} has a name`);
      assert.ok(c.w >= 44 && c.h >= 44, `${c.id} is ${c.w} x ${c.h} px`);
      assert.ok(c.inside, `${c.id} lies within the window`);
      if (c.id === 'seek' || c.id === 'volume') continue;
      // On the bar's black: the text, and a button's edge.
      assert.ok(contrast(rgb(c.color), [0, 0, 0]) >= 4.5, `${c.id} text ${c.color}`);
      if (c.borderWidth > 0) assert.ok(contrast(rgb(c.border), [0, 0, 0]) >= 3, `${c.id} edge ${c.border}`);
    }
    // The parts' names on their segments.
    const labels = await page.evaluate(`[...document.querySelectorAll('.part')].map((e) => {
      const s = getComputedStyle(e), own = s.backgroundColor;
      return { name: e.textContent, color: s.color, background: own === 'rgba(0, 0, 0, 0)' ? getComputedStyle(e.parentElement).backgroundColor : own };
    })`);
    assert.equal(labels.length, parts.length);
    for (const l of labels) assert.ok(contrast(rgb(l.color), rgb(l.background)) >= 4.5, `${l.name}: ${l.color} on ${l.background}`);
    // Tab goes through the controls with a visible focus ring.
    const ids = [];
    for (let i = 0; i < 12; ++i) {
      await key('Tab', 9);
      ids.push(await page.evaluate(`(() => { const e = document.activeElement; const s = getComputedStyle(e);
        return e.id + (s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 2 ? '' : ' (no ring)'); })()`));
    }
    for (const id of ['pause', 'seek', 'mute', 'volume', 'copy-link', 'keys', 'fullscreen']) assert.ok(ids.includes(id), `${id} in ${ids}`);
    await page.evaluate(`document.activeElement.blur()`);
    // Hidden while playing, until the pointer moves.
    await until(`getComputedStyle(document.getElementById('controls')).opacity === '0'`, 6);
    await page.command('Input.dispatchMouseEvent', { type: 'mouseMoved', x: width / 2, y: height / 2 });
    await until(`getComputedStyle(document.getElementById('controls')).opacity === '1'`, 2);
    // A tap (or click) on the bar seeks there.
    const [x, y] = await seekBarPoint(5000);
    const target = await barRetrace(x);
    if (mobile) {
      await page.command('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
      await page.command('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    } else {
      for (const type of ['mousePressed', 'mouseReleased']) await page.command('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    }
    await until(`window.vompa.presents.some((p) => p.retrace === ${target})`, 10);
    await page.command('Page.close', {}).catch(() => {});
  });
}

// In a frame on another origin (localhost against 127.0.0.1): the show plays and takes
// keys; full screen works where the frame allows it and says so where not.
test('embedded in a frame on another origin', async () => {
  const other = origin.replace('127.0.0.1', 'localhost');
  for (const [allow, fullscreen] of [['autoplay; fullscreen', true], ['autoplay', false]]) {
    page = await browser.openPage(1024, 800);
    await page.load(`${other}/embed.html?allow=${encodeURIComponent(allow)}`);
    await until(`document.querySelector('iframe') && document.querySelector('iframe').dataset.loaded === '1'`, 20);
    await until(`true`, 1);
    const frame = page.frames[page.frames.length - 1];
    assert.ok(frame, 'the frame is attached as a target of its own (its own origin)');
    assert.equal(await frame.evaluate(`location.origin`), origin);
    const end = Date.now() + 20000;
    while (!(await frame.evaluate(`!!document.getElementById('play') && !document.getElementById('play').disabled`)) && Date.now() < end) await sleep(100);
    const at = async (id) => {
      const [fx, fy] = await page.evaluate(`(() => { const r = document.querySelector('iframe').getBoundingClientRect(); return [r.x, r.y]; })()`);
      const [x, y] = await frame.evaluate(`(() => { const r = document.getElementById('${id}').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
      return [fx + x, fy + y];
    };
    const press = async (id) => { const [x, y] = await at(id); for (const type of ['mousePressed', 'mouseReleased']) await page.command('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 }); };
    await press('play');
    const until2 = async (e, s) => { const t = Date.now() + s * 1000; while (!(await frame.evaluate(e))) { if (Date.now() > t) throw new Error(`not within ${s} s: ${e}`); await sleep(50); } };
    await until2(`!!window.vompa.shown && window.vompa.sound && window.vompa.sound.context.state === 'running'`, 20);
    await key('KeyK', 75);
    await until2(`window.vompa.paused`, 5);
    await key('KeyK', 75);
    await until2(`!window.vompa.paused`, 5);
    await press('fullscreen');
    if (fullscreen) {
      await until2(`!!document.fullscreenElement`, 5);
      await key('KeyF', 70);
      await until2(`!document.fullscreenElement`, 5);
    } else {
      await until2(`document.getElementById('fullscreen').textContent === 'Full screen not allowed here'`, 5);
      assert.match(await frame.evaluate(`document.getElementById('status').textContent`), /allow="fullscreen"/);
    }
    await page.command('Page.close', {}).catch(() => {});
  }
});
