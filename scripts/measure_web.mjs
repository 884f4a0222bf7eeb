// The web page's figures in Debian's headless Chromium (with an unthrottled display, as
// the browser test has it): the presented frames per second and the share of time the
// page's main thread is busy, each second and over the run, for the whole show with the
// card or its first SECONDS; then the sizes of the WebAssembly module and of the page.
//   node scripts/measure_web.mjs [SECONDS]      (after scripts/web.sh)
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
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
