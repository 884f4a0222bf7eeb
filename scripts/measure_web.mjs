// The web page's figures in Debian's headless Chromium (with an unthrottled display, as
// the browser test has it): the presented frames per second and the share of time the
// page's main thread is busy, each second and over the run, for the whole show with the
// card or its first SECONDS; the time from Play to the first picture, the worker's map and
// previews, the page's memory (the JavaScript heap, the program's heap and the previews;
// the goal is 64 MiB); then the sizes of the WebAssembly module and of the page, and the
// peak memory of the headless run under Node above Node's own for an empty script (the
// goal is 48 MiB).
//   node scripts/measure_web.mjs [SECONDS]      (after scripts/web.sh)
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { launchChromium } from '../tests/web/chromium.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const webDir = join(root, 'build/web');
const seconds = Number(process.argv[2] || 0);  // 0: to the show's end
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
  { cwd: webDir, stdio: ['ignore', 'pipe', 'ignore'] });
const port = await new Promise((resolvePort) => {
  let text = '';
  server.stdout.on('data', (d) => { text += d; const m = text.match(/port (\d+)/); if (m) resolvePort(m[1]); });
});
const browser = await launchChromium(['--disable-frame-rate-limit']);
try {
  const page = await browser.openPage(1024, 800);
  await page.load(`http://127.0.0.1:${port}/`);
  while (await page.evaluate(`document.getElementById('play').disabled`)) await sleep(50);
  const [x, y] = await page.evaluate(`(() => { const r = document.getElementById('play').getBoundingClientRect();
    return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
  for (const type of ['mousePressed', 'mouseReleased'])
    await page.command('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  await page.command('Performance.enable', {});
  const sample = async () => {
    const { metrics } = await page.command('Performance.getMetrics', {});
    const state = await page.evaluate(`(() => { const v = window.vompa;
      return { t: performance.now(), presented: v.presented, retrace: v.shown ? v.shown.retrace : 0, ended: v.ended }; })()`);
    return { busy: metrics.find((m) => m.name === 'TaskDuration').value, ...state };
  };
  const seconds_seen = [];
  let last = await sample();
  for (let i = 0; seconds === 0 || i < seconds; ++i) {
    await sleep(1000);
    const now = await sample();
    if (now.ended) break;
    const dt = (now.t - last.t) / 1000;
    const figures = { retrace: now.retrace, fps: (now.presented - last.presented) / dt, busy: (now.busy - last.busy) / dt };
    if (last.presented > 0) {
      seconds_seen.push(figures);
      console.log(`${String(i + 1).padStart(4)} s  retrace ${String(figures.retrace).padStart(6)}  ${figures.fps.toFixed(1)} frames/s  main thread busy ${(figures.busy * 100).toFixed(1)} %`);
    }
    last = now;
  }
  const player = await page.evaluate(`(() => { const p = window.vompaPlayer;
    return { first: p.firstPicture, mapMs: p.mapMs, previewsMs: p.previewsMs, workerHeap: p.workerHeapBytes,
             previews: p.previews.reduce((n, v) => n + v.pixels.byteLength + v.palette.byteLength, 0) }; })()`);
  await page.command('HeapProfiler.collectGarbage', {});
  const { usedSize } = await page.command('Runtime.getHeapUsage', {});
  const wasm = await page.evaluate(`Module.HEAPU8.buffer.byteLength`);
  const mib = (n) => (n / 1048576).toFixed(1);
  console.log(`Play to the first picture ${player.first.toFixed(0)} ms; the worker: parts mapped in ${player.mapMs.toFixed(0)} ms, previews in ${player.previewsMs.toFixed(0)} ms more, its heap ${mib(player.workerHeap)} MiB while it runs`);
  console.log(`the page's memory ${mib(usedSize + wasm + player.previews)} MiB (JavaScript ${mib(usedSize)}, the program ${mib(wasm)}, previews ${mib(player.previews)}; goal 64)`);
  const mean = (key) => seconds_seen.reduce((s, f) => s + f[key], 0) / seconds_seen.length;
  const worst = seconds_seen.reduce((w, f) => (f.busy > w.busy ? f : w), seconds_seen[0]);
  console.log(`over ${seconds_seen.length} s: ${mean('fps').toFixed(2)} frames/s (lowest ${Math.min(...seconds_seen.map((f) => f.fps)).toFixed(1)}), main thread busy ${(mean('busy') * 100).toFixed(1)} % (most ${(worst.busy * 100).toFixed(1)} % in the second up to retrace ${worst.retrace})`);
} finally {
  await browser.close();
  server.kill();
}
const files = readdirSync(webDir);
const gzipped = files.reduce((sum, f) => sum + gzipSync(readFileSync(join(webDir, f)), { level: 9 }).length, 0);
console.log(`vompa.wasm ${(statSync(join(webDir, 'vompa.wasm')).size / 1024).toFixed(0)} KB; the page, ${files.length} files with "vompa.mod" and "chin", ${(gzipped / 1024).toFixed(0)} KB gzipped`);

// The headless run under Node: its peak resident memory above Node's own for an empty script.
const peak = (args, cwd, env) => {
  const run = spawnSync(process.execPath, ['--no-experimental-fetch', '-e',
    `process.on('exit', () => console.error('maxrss ' + process.resourceUsage().maxRSS));
     process.argv = [process.argv[0], ...${JSON.stringify(args)}];
     if (process.argv.length > 1) require(process.argv[1]);`], { cwd, env, encoding: 'utf8' });
  return Number(run.stderr.match(/maxrss (\d+)/)[1]) / 1024;
};
const folder = mkdtempSync(join(tmpdir(), 'vompa-measure-'));
try {
  for (const f of ['vompa.mod', 'chin']) copyFileSync(join(root, 'data', f), join(folder, f));
  const empty = peak([], folder, process.env);
  const show = peak([join(webDir, 'vompa.js'), '--headless'], folder, { ...process.env, ULTRASND: '240,1,1,5' });
  console.log(`the headless show under Node: peak ${show.toFixed(1)} MiB, ${(show - empty).toFixed(1)} MiB above an empty script's ${empty.toFixed(1)} (goal 48)`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
