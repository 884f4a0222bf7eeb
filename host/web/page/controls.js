// The player around the show (page.js is the program's host): the checks before Play,
// the worker that maps the parts and makes the previews, the controls and the seek bar,
// the keys, links to a moment and full screen.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const page = window.vompa;
  const player = $('player');
  const framesPerSecond = 70;  // 70.086: a seek of 10 s is 701 retraces, as in the window
  const seekLong = 701, seekShort = framesPerSecond;
  const previewEvery = 140;    // retraces between two previews (2 s)
  const idleMs = 2500;

  const state = {
    compiled: null,      // the program, compiled once for the page and the worker
    contents: null,      // the two files' bytes (null where missing)
    worker: null,
    map: null,           // { starts, hold, last, ended, withCard } from the worker
    previews: [],        // { retrace, pixels, palette } in order
    mapMs: null, previewsMs: null, workerHeapBytes: null, playClicked: null, firstPicture: null,
    volume: 100, muted: false, pinned: false, screenshots: 0, dragging: false, lastLink: null,
    waitingForMap: [],
  };
  window.vompaPlayer = state;

  // ---- Time and moments, counted as the program counts them.
  const seconds = (retrace) => Module._vompa_retrace_seconds(retrace);
  const lastRetrace = () => {
    const m = state.map;
    if (m) return m.hold || m.last;
    return Module._vompa_last_retrace_with_card();
  };
  function clock(s) {
    const whole = Math.max(0, Math.floor(s));
    return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
  }
  // Within the show's pictures: from the intro's first (before it the screen is text) to
  // the end, or without the card to the hold.
  const firstRetrace = () => (state.map && state.map.starts.length ? state.map.starts[0] : 1);
  const clamp = (retrace) => Math.min(Math.max(firstRetrace(), retrace), lastRetrace());

  // A link's moment: "1:30", "90", "90s", "1m30s", "f5000" or a part's name.
  function parseMoment(text) {
    let when = text.trim().toLowerCase();
    if (/^\d+(\.\d+)?$/.test(when)) when += 's';
    const ms = when.match(/^(\d+)m(?:(\d+)s?)?$/);
    if (ms) when = `${ms[1]}:${String(ms[2] || 0).padStart(2, '0')}`;
    const value = Module.ccall('vompa_parse_moment', 'number', ['string'], [when]);
    if (value > 0) return { retrace: value };
    if (value < 0) return { part: -value - 1 };
    return null;
  }
  function linkedMoment() {
    const hash = new URLSearchParams(location.hash.slice(1)).get('t');
    const query = new URLSearchParams(location.search).get('t');
    const text = hash !== null ? hash : query;
    if (text === null) return null;
    const moment = parseMoment(text);
    if (!moment) setStatus(`The link's moment "${text}" names no time, retrace or part: the show starts at its start.`);
    return moment;
  }

  function setStatus(text) { $('status').textContent = text; }

  // ---- Before Play: the program and both files, checked.
  async function fetchBytes(name) {
    try {
      const r = await fetch(name);
      return r.ok ? await r.arrayBuffer() : null;
    } catch (e) {
      return null;
    }
  }
  function problem(text, consoleText) {
    const box = $('problem');
    box.hidden = false;
    const p = document.createElement('p');
    p.textContent = text;
    box.appendChild(p);
    if (consoleText) {
      const pre = document.createElement('pre');
      pre.textContent = consoleText;
      box.appendChild(pre);
    }
  }
  async function load() {
    const [wasm, ...contents] = await Promise.all(['vompa.wasm', ...page.files].map(fetchBytes));
    state.contents = contents;
    if (!wasm) {
      $('note').textContent = '';
      problem('The program (vompa.wasm) could not be loaded from the server, so the show cannot play.');
      return;
    }
    try {
      state.compiled = await WebAssembly.compile(wasm);
    } catch (e) {
      $('note').textContent = '';
      problem('The program (vompa.wasm) is damaged, or this browser cannot run it (it needs WebAssembly with vector instructions), so the show cannot play.');
      return;
    }
    startWorker();
    window.Module = {
      noInitialRun: true,
      vompaPage: page,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(state.compiled, imports).then((instance) => receive(instance, state.compiled));
        return {};
      },
      preRun: [() => {
        contents.forEach((bytes, i) => { if (bytes) Module.FS.writeFile('/' + page.files[i], new Uint8Array(bytes)); });
      }],
      onRuntimeInitialized: () => {
        state.runtimeReady = true;
        readyToPlay();
        $('note').textContent = page.silent
          ? 'Without the sound card: the show waits at the page before the figure until you press Esc.'
          : 'With sound';
        update();
      },
      onExit: (status) => page.end(status),
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
    };
    const script = document.createElement('script');
    script.src = 'vompa.js';
    script.onerror = () => {
      $('note').textContent = '';
      problem('The program (vompa.js) could not be loaded from the server, so the show cannot play.');
    };
    document.body.appendChild(script);
  }

  // Play once the program is ready and the files' check has said its word (so that
  // nothing moves under the pointer after Play comes up).
  function readyToPlay() {
    if (state.runtimeReady && state.checkDone && !page.running) $('play').disabled = false;
  }

  // ---- The worker: the files' check now, the map and previews after Play.
  function startWorker() {
    const worker = new Worker('worker.js');
    state.worker = worker;
    worker.onmessage = (e) => {
      const m = e.data;
      if (m.checked) {
        if (m.checked.status !== 0) problem("The show cannot start: it says", m.checked.text.replace(/\r/g, '').trim());
        state.checked = m.checked;
        state.checkDone = true;
        readyToPlay();
      } else if (m.map) {
        state.map = m.map;
        state.mapMs = performance.now() - state.mapAskedAt;
        drawParts();
        for (const action of state.waitingForMap.splice(0)) action();
        update();
      } else if (m.preview) {
        state.previews.push(m.preview);
      } else if (m.done) {
        state.previewsMs = m.done.ms;
        state.workerHeapBytes = m.done.heapBytes;
        worker.terminate();
        state.worker = null;
      }
    };
    worker.onerror = (e) => {
      state.checkDone = true;
      readyToPlay();
      setStatus('The seek bar has no previews: the worker failed.');
      console.error('worker: ' + e.message);
    };
    const files = page.files.map((name, i) => [name, state.contents[i]]);
    worker.postMessage({ load: true, module: state.compiled, files, silent: page.silent });
  }
  function withMap(action) {
    if (state.map) action();
    else state.waitingForMap.push(action);
  }

  // ---- The calm view: the choice beside Play (or ?calm in the address), remembered by
  // the browser; the key C turns it on and off while the show runs.
  const calmKey = 'vompa.calm';
  function rememberCalm(on) {
    try { localStorage.setItem(calmKey, on ? '1' : '0'); } catch (e) { /* storage refused: not remembered */ }
  }
  function rememberedCalm() {
    try { return localStorage.getItem(calmKey) === '1'; } catch (e) { return false; }
  }
  $('calm').checked = new URLSearchParams(location.search).has('calm') || rememberedCalm();
  $('calm').addEventListener('change', () => rememberCalm($('calm').checked));
  page.calm = $('calm').checked;
  function toggleCalm() {
    page.calm = !page.calm;
    $('calm').checked = page.calm;
    rememberCalm(page.calm);
    Module._vompa_set_calm(page.calm ? 1 : 0);
  }

  // ---- Play.
  async function play() {
    $('play').disabled = true;
    state.playClicked = performance.now();
    page.onFirstPicture = () => { state.firstPicture = performance.now() - state.playClicked; };
    if (!page.silent) {
      try {
        page.sound = await page.openSound();
        applyVolume();
      } catch (e) {
        setStatus('No sound: ' + e.message);
      }
    }
    if (state.worker) {
      state.mapAskedAt = performance.now();
      state.worker.postMessage({ map: true, every: previewEvery });
    }
    const moment = linkedMoment();
    const begin = (retrace) => {
      $('start').hidden = true;
      $('pause').disabled = false;
      $('copy-link').disabled = false;
      page.running = true;
      if (retrace > 0) Module._vompa_start_at(retrace);
      // Let the page show the console before start-up's tables take the thread.
      page.calm = $('calm').checked;
      const args = [...(page.calm ? ['--calm'] : []), ...(page.silent ? ['--no-card'] : [])];
      setTimeout(() => Module.callMain(args), 20);
      update();
    };
    if (moment && moment.part !== undefined) {
      $('note').textContent = 'Finding the part\u2026';
      withMap(() => {
        const start = state.map.starts[moment.part];
        if (start === undefined) setStatus('The show never reaches that part here: it waits at the page before the figure.');
        begin(start === undefined ? state.map.hold : start);
      });
    } else if (moment) {
      // Within the show: a later moment is held to its end (or, without the card, its hold).
      withMap(() => begin(clamp(moment.retrace)));
    } else {
      begin(0);
    }
  }

  // ---- Seeking.
  function seekTo(retrace) {
    if (!page.running) return;
    if (retrace === 0) {
      page.seek(0);
      return;
    }
    page.seek(clamp(retrace));
    update();
  }
  const seekBy = (frames) => seekTo(Math.max(1, page.retrace() + frames));
  function seekPart(direction) {
    withMap(() => {
      const starts = state.map.starts, frame = page.retrace();
      let current = -1;
      starts.forEach((s, i) => { if (frame >= s) current = i; });
      let target = 1;
      if (direction > 0) {
        if (current + 1 >= starts.length) return;
        target = starts[current + 1];
      } else if (current >= 0) {
        // Back to the start of the part shown, or to the one before when just begun.
        const justBegun = frame - starts[current] < 2 * framesPerSecond;
        target = justBegun ? (current > 0 ? starts[current - 1] : 1) : starts[current];
      }
      seekTo(target);
    });
  }
  function togglePause() {
    if (!page.running || page.ended) return;
    if (page.paused) page.play();
    else page.pause();
  }
  function step(direction) {
    if (page.paused) seekTo(page.retrace() + direction);
  }

  // ---- Sound.
  function applyVolume() {
    if (page.sound) page.sound.gain.gain.value = state.muted || state.dragging ? 0 : state.volume / 100;
    $('mute').textContent = state.muted ? 'Unmute' : 'Mute';
    $('mute').setAttribute('aria-pressed', String(state.muted));
    $('volume').value = String(state.volume);
    $('volume').setAttribute('aria-valuetext', `${state.volume} %${state.muted ? ', muted' : ''}`);
  }
  function toggleMute() { state.muted = !state.muted; applyVolume(); }
  function changeVolume(step) {
    state.volume = Math.min(100, Math.max(0, state.volume + step));
    state.muted = false;
    applyVolume();
    setStatus(`Volume ${state.volume} %`);
  }

  // ---- Full screen; refused in a frame that does not allow it.
  function fullscreenRefused() {
    const b = $('fullscreen');
    b.setAttribute('aria-disabled', 'true');
    b.textContent = 'Full screen not allowed here';
    setStatus('This page is embedded without allow="fullscreen": full screen is not available.');
  }
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    if (!document.fullscreenEnabled) {
      fullscreenRefused();
      return;
    }
    player.requestFullscreen().catch(fullscreenRefused);
  }

  // ---- Screenshot: the screen as shown, every pixel a 5 x 6 block.
  function screenshot() {
    if (!page.shown) return;
    const big = document.createElement('canvas');
    big.width = 1600;
    big.height = 1200;
    const c = big.getContext('2d');
    c.imageSmoothingEnabled = false;
    c.drawImage(page.source, 0, 0, 1600, 1200);
    big.toBlob((blob) => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = `vompa-${String(++state.screenshots).padStart(4, '0')}.png`;
      state.lastScreenshot = a.download;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    }, 'image/png');
  }

  // ---- A link to the moment shown; the page's own address is left as it is.
  async function copyLink() {
    const url = new URL(location.href);
    url.searchParams.delete('t');
    url.hash = `t=f${page.retrace() || 1}`;
    state.lastLink = url.href;
    const field = $('link-field');
    try {
      await navigator.clipboard.writeText(url.href);
      field.hidden = true;
      setStatus('Link copied');
    } catch (e) {
      // Where the clipboard is refused (an embedding page), the link to copy by hand.
      field.value = url.href;
      field.hidden = false;
      field.select();
      setStatus('Copy the link:');
    }
  }

  // ---- The seek bar.
  function drawParts() {
    const box = $('parts');
    box.textContent = '';
    const last = lastRetrace();
    const starts = state.map.starts;
    starts.forEach((s, i) => {
      const end = i + 1 < starts.length ? starts[i + 1] : last;
      if (s > last) return;
      const d = document.createElement('div');
      d.className = 'part';
      d.style.left = `${(s / last) * 100}%`;
      d.style.width = `${((Math.min(end, last) - s) / last) * 100}%`;
      d.textContent = partName(i);
      d.title = partName(i);
      box.appendChild(d);
    });
  }
  const names = ['intro', 'prism', 'page 1', 'landscape', 'page 2', 'figure', 'picture', 'page 3', 'credits', 'end'];
  const partName = (i) => names[i] || '';
  function partAt(retrace) {
    if (!state.map) return -1;
    let current = -1;
    state.map.starts.forEach((s, i) => { if (retrace >= s) current = i; });
    return current;
  }
  function retraceAtX(clientX) {
    const r = $('parts').getBoundingClientRect();
    const share = Math.min(1, Math.max(0, (clientX - r.left) / r.width));
    return Math.max(1, Math.round(share * lastRetrace()));
  }
  function nearestPreview(retrace) {
    let best = null;
    for (const p of state.previews) if (!best || Math.abs(p.retrace - retrace) < Math.abs(best.retrace - retrace)) best = p;
    return best;
  }
  // A preview on the screen, as the retrace's own picture (the palette as the DAC gives it).
  const previewImage = new ImageData(320, 200);
  function showPreview(preview, askedAt) {
    const out = previewImage.data, pixels = preview.pixels, palette = preview.palette;
    for (let i = 0, j = 0; i < 64000; ++i, j += 4) {
      const c = pixels[i] * 3;
      out[j] = palette[c];
      out[j + 1] = palette[c + 1];
      out[j + 2] = palette[c + 2];
      out[j + 3] = 255;
    }
    page.sourceContext.putImageData(previewImage, 0, 0);
    page.enlarge();
    state.previewShown = preview.retrace;
    state.scrubLatencies.push(performance.now() - askedAt);
  }
  state.scrubLatencies = [];
  let scrubTarget = null, scrubFrame = 0;
  function scrubTo(retrace) {
    scrubTarget = { retrace, t: performance.now() };
    if (scrubFrame) return;
    // At the display's rate: the latest position at each display frame.
    scrubFrame = requestAnimationFrame(() => {
      scrubFrame = 0;
      if (!state.dragging || !scrubTarget) return;
      const p = nearestPreview(scrubTarget.retrace);
      if (p && p.retrace !== state.previewShown) showPreview(p, scrubTarget.t);
      showTime(scrubTarget.retrace);
    });
  }
  function onSeekDown(e) {
    if (!page.running || page.ended || e.button !== 0) return;
    e.preventDefault();
    $('seek').setPointerCapture(e.pointerId);
    state.dragging = true;
    state.previewShown = null;
    applyVolume();
    seekTo(retraceAtX(e.clientX));
  }
  function onSeekMove(e) {
    if (!state.dragging) return;
    page.scrubbing = true;
    scrubTo(retraceAtX(e.clientX));
  }
  function onSeekUp(e) {
    if (!state.dragging) return;
    const retrace = retraceAtX(e.clientX);
    state.dragging = false;
    const dragged = page.scrubbing;
    page.scrubbing = false;
    applyVolume();
    if (dragged) seekTo(retrace);
  }

  // ---- What the controls show.
  function showTime(retrace) {
    const total = seconds(lastRetrace());
    const now = retrace > 0 ? Math.min(seconds(retrace), total) : 0;
    $('time').textContent = `${clock(now)} / ${clock(total)}`;
    const seek = $('seek');
    seek.setAttribute('aria-valuemax', String(Math.floor(total)));
    seek.setAttribute('aria-valuenow', String(Math.floor(now)));
    const part = partAt(retrace);
    const name = part >= 0 ? partName(part) : '';
    seek.setAttribute('aria-valuetext', `${clock(now)} of ${clock(total)}${name ? ', ' + name : ''}`);
    $('part-name').textContent = name;
    $('progress').style.width = `${(Math.min(retrace, lastRetrace()) / lastRetrace()) * 100}%`;
  }
  function update() {
    if (state.firstPicture === null && page.shown && page.onFirstPicture) page.onFirstPicture();
    const pause = $('pause');
    pause.textContent = page.paused ? 'Play' : 'Pause';
    pause.setAttribute('aria-label', page.paused ? 'Play' : 'Pause');
    if (!state.dragging) showTime(page.retrace());
    const hold = state.map && state.map.hold;
    $('hold-note').hidden = !(page.running && !page.ended && hold && page.retrace() >= hold);
  }
  state.update = update;
  state.ended = () => {
    if (state.worker) state.worker.terminate();
    state.worker = null;
    $('copy-link').disabled = true;
  };

  // Hidden while the show plays until the pointer moves, as video players do.
  let idleTimer = 0;
  function active() {
    player.classList.remove('idle');
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => {
      if (page.running && !page.paused && !page.ended && !state.pinned && !state.dragging && $('help').hidden)
        player.classList.add('idle');
    }, idleMs);
  }
  function toggleHelp() {
    const help = $('help');
    help.hidden = !help.hidden;
    if (!help.hidden) $('help-close').focus();
    else $('keys').focus();
  }
  function togglePinned() {
    state.pinned = !state.pinned;
    active();
  }

  // Full screen as the page last heard of it (the change is told a frame after it is made).
  let wasFullscreen = false, leftFullscreenAt = -Infinity;

  // ---- Keys: the window's, and the browser players' habits.
  function onKey(e) {
    const down = e.type === 'keydown';
    if (down) active();
    if (e.code === 'Tab') {
      // A press moves the focus, as on any page; held, the show runs four times as fast
      // (and silent) until it is let go.
      if (down && e.repeat && page.running && !page.ended) {
        e.preventDefault();
        if (!state.fast) Module._vompa_set_fast(1);
        state.fast = page.fast = true;
      } else if (!down && state.fast) {
        Module._vompa_set_fast(0);
        state.fast = page.fast = false;
      }
      return;
    }
    // The link's text field takes its keys; the volume slider its arrows and the like.
    const target = e.target && e.target.id;
    const inField = target === 'link-field' ||
      (target === 'volume' && /^(Arrow|Page|Home|End)/.test(e.code));
    const shortcut = playerKey(e);
    if (!shortcut) {
      // The browser itself leaves full screen at Esc, and may deliver the key after it
      // has: an Esc just after leaving is that one, not one for the show.
      const fullscreenEsc = document.fullscreenElement || wasFullscreen || performance.now() - leftFullscreenAt < 500;
      if (e.code === 'Escape' && fullscreenEsc) {
        if (down && document.fullscreenElement) document.exitFullscreen();
        e.preventDefault();
        return;
      }
      if (e.code === 'Escape' && down && !$('help').hidden) {
        toggleHelp();
        return;
      }
      // Enter and Space on a focused control are the control's.
      if ((e.code === 'Enter' || e.code === 'Space') && e.target && e.target.tagName === 'BUTTON') return;
      page.showKey(e);
      return;
    }
    if (inField && !e.code.startsWith('F')) return;
    e.preventDefault();
    if (down && !e.repeat) shortcut();
  }
  function playerKey(e) {
    const k = e.code;
    if (k === 'F11' || (k === 'Enter' && e.altKey) || k === 'KeyF') return toggleFullscreen;
    if (k === 'F12') return screenshot;
    if (!page.running || page.ended) return null;
    if (e.target && e.target.tagName === 'BUTTON' && k === 'Space') return null;
    if (k === 'Space' || k === 'KeyK' || k === 'KeyP' || k === 'Pause') return togglePause;
    if (k === 'ArrowLeft') return () => seekBy(-(e.shiftKey ? seekShort : seekLong));
    if (k === 'ArrowRight') return () => seekBy(e.shiftKey ? seekShort : seekLong);
    if (k === 'KeyJ') return () => seekBy(-seekLong);
    if (k === 'KeyL') return () => seekBy(seekLong);
    if (k === 'PageUp') return () => seekPart(-1);
    if (k === 'PageDown') return () => seekPart(1);
    if (k === 'Home') return () => seekTo(0);
    if (k === 'Period') return () => step(1);
    if (k === 'Comma') return () => step(-1);
    if (k === 'KeyO') return togglePinned;
    if (k === 'KeyM') return toggleMute;
    if (k === 'KeyC') return toggleCalm;
    if (k === 'Equal' || k === 'NumpadAdd') return () => changeVolume(10);
    if (k === 'Minus' || k === 'NumpadSubtract') return () => changeVolume(-10);
    if (e.key === '?') return toggleHelp;
    const digit = k.match(/^(?:Digit|Numpad)(\d)$/);
    if (digit) return () => seekTo(Math.max(1, Math.round((lastRetrace() * Number(digit[1])) / 10)));
    return null;
  }

  document.addEventListener('keydown', onKey);
  document.addEventListener('keyup', onKey);
  for (const type of ['pointermove', 'pointerdown']) document.addEventListener(type, active);
  $('play').addEventListener('click', play);
  $('pause').addEventListener('click', togglePause);
  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('mute').addEventListener('click', toggleMute);
  $('volume').addEventListener('input', () => {
    state.volume = Number($('volume').value);
    state.muted = false;
    applyVolume();
  });
  $('copy-link').addEventListener('click', copyLink);
  $('keys').addEventListener('click', toggleHelp);
  $('help-close').addEventListener('click', toggleHelp);
  $('again').addEventListener('click', () => location.reload());
  $('stage').addEventListener('click', (e) => { if (e.target === page.screen) togglePinned(); });
  $('stage').addEventListener('dblclick', (e) => { if (e.target === page.screen) toggleFullscreen(); });
  const seek = $('seek');
  seek.addEventListener('pointerdown', onSeekDown);
  seek.addEventListener('pointermove', onSeekMove);
  seek.addEventListener('pointerup', onSeekUp);
  seek.addEventListener('pointercancel', onSeekUp);
  document.addEventListener('fullscreenchange', () => {
    wasFullscreen = !!document.fullscreenElement;
    if (!wasFullscreen) leftFullscreenAt = performance.now();
    $('fullscreen').textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });
  if (!document.fullscreenEnabled) {
    $('fullscreen').setAttribute('aria-disabled', 'true');
    $('fullscreen').textContent = 'Full screen not allowed here';
  }
  applyVolume();
  load();
})();
