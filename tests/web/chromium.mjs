// Debian's Chromium, headless, driven over the DevTools protocol through a pipe
// (--remote-debugging-pipe: JSON messages ended by a NUL byte on file descriptors 3 and 4),
// so nothing but Node itself is needed.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function launchChromium(extraArgs = []) {
  const profile = mkdtempSync(join(tmpdir(), 'vompa-chromium-'));
  // Its own temporary files go in the profile, which is removed with it.
  const temporary = join(profile, 'tmp');
  mkdirSync(temporary);
  // The sandbox stays on but for root, under whom Chromium does not start with it.
  const sandbox = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
  const args = ['--headless=new', ...sandbox, '--disable-gpu', '--remote-debugging-pipe',
    '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
    ...extraArgs, 'about:blank'];
  const child = spawn(process.env.CHROMIUM || '/usr/bin/chromium', args,
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true, env: { ...process.env, TMPDIR: temporary } });
  let log = '';
  child.stderr.on('data', (d) => { log = (log + d).slice(-4000); });
  const toBrowser = child.stdio[3], fromBrowser = child.stdio[4];
  const pending = new Map();
  const listeners = new Set();
  let nextId = 0, buffered = Buffer.alloc(0);
  fromBrowser.on('data', (data) => {
    buffered = Buffer.concat([buffered, data]);
    for (let end; (end = buffered.indexOf(0)) >= 0;) {
      const message = JSON.parse(buffered.subarray(0, end).toString());
      buffered = buffered.subarray(end + 1);
      if (message.id === undefined) {
        for (const listener of listeners) listener(message);
        continue;
      }
      const call = pending.get(message.id);
      pending.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
    }
  });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  exited.then(() => {
    for (const call of pending.values()) call.reject(new Error(`Chromium ended: ${log}`));
  });

  function send(method, params = {}, sessionId = undefined) {
    return new Promise((resolve, reject) => {
      const id = ++nextId;
      pending.set(id, { resolve, reject, method });
      toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    });
  }

  async function evaluateIn(sessionId, expression) {
    const r = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true }, sessionId);
    if (r.exceptionDetails) throw new Error(`in the page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  // A page (tab) of its own, with the session's commands bound to it; `mobile`: a phone's
  // window with touch. Frames from another origin are attached as they come (`frames`:
  // their sessions, each with `evaluate`).
  async function openPage(width, height, mobile = false) {
    const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
    const command = (method, params) => send(method, params, sessionId);
    const events = [];
    const frames = [];
    listeners.add((m) => {
      if (m.sessionId !== sessionId) return;
      events.push(m);
      if (m.method === 'Target.attachedToTarget' && m.params.targetInfo.type === 'iframe') {
        const frame = m.params.sessionId;
        frames.push({ url: m.params.targetInfo.url, evaluate: (e) => evaluateIn(frame, e),
          command: (method, params) => send(method, params, frame) });
        send('Runtime.enable', {}, frame).catch(() => {});
      }
    });
    await command('Page.enable');
    await command('Runtime.enable');
    await command('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false, flatten: true });
    await command('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile });
    if (mobile) await command('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    return {
      command,
      events,
      frames,
      evaluate: (expression) => evaluateIn(sessionId, expression),
      async load(url) {
        const loaded = new Promise((resolve) => {
          const check = setInterval(() => {
            if (events.some((e) => e.method === 'Page.loadEventFired')) { clearInterval(check); resolve(); }
          }, 20);
        });
        await command('Page.navigate', { url });
        await loaded;
      },
    };
  }

  // Chromium's helper processes (renderers, the crash handler) can outlive the browser
  // process for a moment and still write into the profile, so the whole process group is
  // killed and the profile's removal retried. Nothing here throws: a failed clean-up must
  // not keep the test's other clean-up from running.
  async function close() {
    const gone = (ms) => Promise.race([exited, sleep(ms)]);
    try { await Promise.race([send('Browser.close'), gone(5000)]); } catch (e) { /* already gone */ }
    try { process.kill(-child.pid, 'SIGKILL'); } catch (e) { /* the group has ended */ }
    await gone(5000);
    try {
      rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch (e) {
      console.log(`# could not remove ${profile}: ${e.message}`);
    }
  }

  return { send, openPage, close, log: () => log };
}
