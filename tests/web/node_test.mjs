// The WebAssembly build, run headless under Node, against the whole show's stored outputs
// (tests/show/golden, which the native program matches): with the card, every retrace's
// trace line, every second of the sound and a picture of each part; without it, the hold
// before the figure and Esc. Then the same command lines given to the native program
// (VOMPA_NATIVE, else build/test/host/vompa) and to this one, which must do the same: both
// come through one front door. The test builds the page first (scripts/web.sh).
//
//   node --test tests/web/node_test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { crc32, gunzipSync } from 'node:zlib';
import { differingPixels, readPng } from './png.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const golden = join(root, 'tests/show/golden');
const program = join(root, 'build/web/vompa.js');
const nativeProgram = resolve(process.env.VOMPA_NATIVE || join(root, 'build/test/host/vompa'));
const silentEscFrame = 3400;  // as the stored run without the card presses Esc
let work;
let buildReport;

before(() => {
  const build = spawnSync(join(root, 'scripts/web.sh'), { encoding: 'utf8' });
  assert.equal(build.status, 0, `scripts/web.sh failed:\n${build.stdout}\n${build.stderr}`);
  buildReport = build.stdout;
  work = mkdtempSync(join(tmpdir(), 'vompa-node-'));
  for (const f of ['vompa.mod', 'chin']) copyFileSync(join(root, 'data', f), join(work, f));
});

after(() => rmSync(work, { recursive: true, force: true }));

// The README states the page's size as scripts/web.sh measures it, to within 5 %.
test('the README states the page\'s gzipped size as measured', () => {
  const measured = buildReport.match(/the whole page with both files (\d+) KB gzipped/);
  assert.ok(measured, `scripts/web.sh reported no size:\n${buildReport}`);
  const stated = readFileSync(join(root, 'README.md'), 'utf8').match(/about (\d+) KB gzipped/);
  assert.ok(stated, 'the README states no size for the page');
  const [m, s] = [Number(measured[1]), Number(stated[1])];
  assert.ok(Math.abs(s - m) <= m * 0.05, `the README says about ${s} KB, scripts/web.sh measures ${m} KB`);
});

function runProgram(args, env) {
  const run = spawnSync('node', [program, '--headless', '--max-frames', '20000', ...args],
    { cwd: work, env: { ...process.env, ULTRASND: undefined, ...env }, encoding: 'latin1', maxBuffer: 1 << 24 });
  return run;
}

// The summary's status and console text; Node prints the console a line at a time, so a
// last line without its end gets one.
function storedSummary(name) {
  const text = readFileSync(join(golden, name), 'utf8');
  const status = Number(text.match(/^status (\d+)$/m)[1]);
  let console = JSON.parse(text.match(/^console (".*")$/m)[1]);  // \r and \n written as escapes
  if (!console.endsWith('\n')) console += '\n';
  return { status, console };
}

// The sound as the stored summary has it: the CRC-32 of each second of the WAV's data.
function soundSummary(wavPath) {
  const wav = readFileSync(wavPath);
  const rate = wav.readUInt32LE(24);
  const data = wav.indexOf('data', 12);
  const pcm = wav.subarray(data + 8, data + 8 + wav.readUInt32LE(data + 4));
  let text = '';
  for (let at = 0, second = 0; at < pcm.length; at += rate * 4, ++second)
    text += `${second} ${crc32(pcm.subarray(at, at + rate * 4)).toString(16).padStart(8, '0')}\n`;
  return text + `frames ${pcm.length / 4}\n`;
}

function expectSameLines(actual, expected, what) {
  const a = actual.split('\n'), e = expected.split('\n');
  const line = a.findIndex((l, i) => l !== e[i]);
  assert.ok(line < 0 && a.length === e.length,
    `${what} differs at line ${line + 1}: "${a[line]}", stored "${e[line]}"`);
}

test('with the card: the whole show as stored', () => {
  const parts = readFileSync(join(golden, 'parts.txt'), 'utf8').split('\n')
    .filter((l) => l && !l.startsWith('#'))
    .map((l) => { const [name, numbers] = l.split(':'); return { name, frame: Number(numbers.trim().split(' ')[1]) }; });
  const shots = parts.flatMap((p) => ['--screenshot', `${p.frame}:${p.name.replace(/ /g, '-')}.png`]);
  const run = runProgram(['--trace', 'card.trace', '--wav', 'card.wav', ...shots], { ULTRASND: '240,1,1,5' });
  const stored = storedSummary('with_card_summary.txt');
  assert.equal(run.status, stored.status, run.stderr);
  assert.equal(run.stdout, stored.console);
  expectSameLines(readFileSync(join(work, 'card.trace'), 'utf8'),
    gunzipSync(readFileSync(join(golden, 'with_card_trace.txt.gz'))).toString(), 'the trace');
  expectSameLines(soundSummary(join(work, 'card.wav')), readFileSync(join(golden, 'with_card_sound.txt'), 'utf8'), 'the sound');
  for (const p of parts) {
    const name = `${p.name.replace(/ /g, '-')}.png`;
    const n = differingPixels(readPng(join(work, name)).rgb, readPng(join(golden, name)).rgb);
    assert.equal(n, 0, `${name}: ${n} pixels differ from the stored picture`);
  }
});

test('without the card: the hold and Esc as stored', () => {
  const run = runProgram(['--no-card', '--trace', 'silent.trace', '--esc-at-frame', String(silentEscFrame)], {});
  const stored = storedSummary('without_card_summary.txt');
  assert.equal(run.status, stored.status, run.stderr);
  assert.equal(run.stdout, stored.console);
  expectSameLines(readFileSync(join(work, 'silent.trace'), 'utf8'),
    gunzipSync(readFileSync(join(golden, 'without_card_trace.txt.gz'))).toString(), 'the trace');
});

// The moments the native start-at test takes: every part's start, and two moments at
// random in each part (the same engine and seed: x = 48271 x mod 2^31 - 1 from 29).
function startMoments() {
  const starts = readFileSync(join(golden, 'parts.txt'), 'utf8').split('\n')
    .filter((l) => l && !l.startsWith('#'))
    .map((l) => Number(l.split(':')[1].trim().split(' ')[0]));
  const ends = [...starts.slice(1), 10443];
  let x = 29n;
  const next = () => { x = (x * 48271n) % 2147483647n; return x; };
  const random = starts.flatMap((s, i) => [0, 1].map(() => s + Number(next() % BigInt(ends[i] - s))));
  return [...starts, ...random];
}

test('with the card, --start-at: the trace and sound are the tail of the whole show', () => {
  const trace = gunzipSync(readFileSync(join(golden, 'with_card_trace.txt.gz'))).toString().split('\n');
  const stored = readFileSync(join(golden, 'with_card_sound.txt'), 'utf8').split('\n').filter((l) => l);
  const whole = Number(stored.at(-1).split(' ')[1]);
  for (const frame of startMoments()) {
    const run = runProgram(['--start-at', `f${frame}`, '--trace', 'tail.trace', '--wav', 'tail.wav'], { ULTRASND: '240,1,1,5' });
    assert.equal(run.status, 0, run.stderr);
    expectSameLines(readFileSync(join(work, 'tail.trace'), 'utf8'), trace.slice(frame - 1).join('\n'),
      `the trace from retrace ${frame}`);
    // The tail's sound ends with the whole show's: its whole seconds are the stored ones.
    const wav = readFileSync(join(work, 'tail.wav'));
    const rate = wav.readUInt32LE(24);
    const data = wav.indexOf('data', 12);
    const pcm = wav.subarray(data + 8, data + 8 + wav.readUInt32LE(data + 4));
    const first = whole - pcm.length / 4;
    let text = '';
    for (let second = Math.ceil(first / rate); (second * rate - first) * 4 < pcm.length; ++second) {
      const at = (second * rate - first) * 4;
      text += `${second} ${crc32(pcm.subarray(at, at + rate * 4)).toString(16).padStart(8, '0')}\n`;
    }
    const expected = stored.filter((l) => !l.startsWith('frames') && Number(l.split(' ')[0]) >= Math.ceil(first / rate));
    expectSameLines(text, expected.join('\n') + '\n', `the sound from retrace ${frame}`);
  }
});

// What a run did: its status, its console and host lines, and the trace it wrote. Node
// ends a last console line that has no end of its own.
function whatItDid(command, args, env) {
  const run = spawnSync(command[0], [...command.slice(1), ...args],
    { cwd: work, env: { ...process.env, ULTRASND: undefined, ...env }, encoding: 'latin1', maxBuffer: 1 << 24 });
  const trace = join(work, 'door.trace');
  const did = {
    status: run.status,
    stdout: run.stdout && !run.stdout.endsWith('\n') ? run.stdout + '\n' : run.stdout,
    stderr: run.stderr,
    trace: existsSync(trace) ? readFileSync(trace, 'latin1') : null,
  };
  rmSync(trace, { force: true });
  return did;
}

test('the native program and this one do the same with the same options', () => {
  const card = { ULTRASND: '240,1,1,5' };
  const cases = [
    { what: 'a start at a retrace', env: card,
      args: ['--headless', '--start-at', 'f9133', '--trace', 'door.trace', '--max-frames', '9200'] },
    { what: 'a start at a part', env: card,
      args: ['--headless', '--start-at', 'picture', '--trace', 'door.trace', '--esc-at-frame', '200'] },
    { what: 'without the card, a start beyond the hold', env: {},
      args: ['--headless', '--start-at', 'credits', '--trace', 'door.trace', '--esc-at-frame', '3000'] },
    { what: 'the list of parts', env: card, args: ['--list-parts'] },
    { what: 'the list of parts, the card by default', env: {}, args: ['--list-parts'] },
    { what: 'a part that does not exist', env: card, args: ['--headless', '--start-at', 'nowhere'] },
    { what: 'a value that is no number', env: card, args: ['--headless', '--max-frames', 'ten'] },
    { what: 'a window option with --headless', env: card, args: ['--headless', '--fullscreen'] },
    { what: 'an option neither has', env: card, args: ['--frobnicate'] },
  ];
  for (const c of cases) {
    const native = whatItDid([nativeProgram], c.args, c.env);
    const node = whatItDid(['node', program], c.args, c.env);
    assert.deepEqual(node, native, c.what);
  }
});

test('an option this build cannot serve is refused, and nothing is written', () => {
  const cases = [
    { args: ['--headless', '--record', 'door.mp4'], refused: '--record' },
    { args: ['--stats'], refused: '--stats' },
    { args: ['--audio-device', 'x'], refused: '--audio-device' },
  ];
  for (const c of cases) {
    const run = spawnSync('node', [program, ...c.args], { cwd: work, encoding: 'latin1' });
    assert.equal(run.status, 2, c.refused);
    assert.equal(run.stderr, `vompa: ${c.refused} is not available in the WebAssembly build\n`);
    assert.equal(run.stdout, '');
    assert.ok(!existsSync(join(work, 'door.mp4')));
  }
});
