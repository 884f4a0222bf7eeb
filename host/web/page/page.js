// The show's web page. It loads the program (vompa.js, vompa.wasm) and the show's two
// files, starts the show at a click (browsers allow sound only after one) and is the
// program's host side in the page, Module.vompaPage:
// - it wakes the machine at each idle wait's deadline (page_host.cpp hands control back
//   to the page at every wait);
// - it keeps the retraces the machine hands over and, at each display frame, shows the
//   last one whose sound is being heard, so that picture and sound stay in step;
// - it feeds the card's output to the audio worklet (audio.js) and reports the queue's
//   depth, by which the program paces the sound to the audio clock;
// - it passes keys on as the PC keyboard's scan codes, but for the player's own keys;
// and it is the player around the show: the controls and the seek bar (controls.js), the
// checks before Play and the worker that maps the parts and makes the previews (worker.js).
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const query = new URLSearchParams(location.search);
  const silent = query.has('silent');  // no sound card fitted: the show runs silent
  const files = ['vompa.mod', 'chin'];
  const ringSize = 32;  // retraces waiting to be shown (the audio queue is about 5 deep)
  // A picture counts as due this close before its sound: the display frame that shows it
  // comes a little after the moment it is drawn.
  const leadMs = 2;

  // The keys of a PC keyboard, as set-1 make codes.
  const scanCodes = { Escape: 0x01, Minus: 0x0C, Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F,
    BracketLeft: 0x1A, BracketRight: 0x1B, Enter: 0x1C, ControlLeft: 0x1D, Semicolon: 0x27,
    Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2A, Backslash: 0x2B, Comma: 0x33, Period: 0x34,
    Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37, AltLeft: 0x38, Space: 0x39,
    CapsLock: 0x3A, NumLock: 0x45, ScrollLock: 0x46, Numpad7: 0x47, Numpad8: 0x48,
    Numpad9: 0x49, NumpadSubtract: 0x4A, Numpad4: 0x4B, Numpad5: 0x4C, Numpad6: 0x4D,
    NumpadAdd: 0x4E, Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51, Numpad0: 0x52,
    NumpadDecimal: 0x53 };
  '1234567890'.split('').forEach((d, i) => { scanCodes['Digit' + d] = 0x02 + i; });
  [['QWERTYUIOP', 0x10], ['ASDFGHJKL', 0x1E], ['ZXCVBNM', 0x2C]].forEach(([row, first]) =>
    row.split('').forEach((k, i) => { scanCodes['Key' + k] = first + i; }));
  for (let f = 1; f <= 10; ++f) scanCodes['F' + f] = 0x3A + f;

  // ---- Picture: the retrace as 320 x 200 RGBA, enlarged by whole factors into the canvas
  // (nearest neighbour); the page's layout then fits the canvas smoothly to a 4:3 box.
  const screen = $('screen');
  const screenContext = screen.getContext('2d', { alpha: false });
  const source = document.createElement('canvas');
  source.width = 320;
  source.height = 200;
  const sourceContext = source.getContext('2d');

  function fit() {
    const stage = $('stage');
    const width = Math.min(stage.clientWidth, stage.clientHeight * 4 / 3);
    const height = width * 3 / 4;
    const ratio = window.devicePixelRatio || 1;
    const across = Math.max(1, Math.ceil(width * ratio / 320));
    const down = Math.max(1, Math.ceil(height * ratio / 200));
    if (screen.width !== 320 * across || screen.height !== 200 * down) {
      screen.width = 320 * across;
      screen.height = 200 * down;
      enlarge();
    }
    screen.style.width = width + 'px';
    screen.style.height = height + 'px';
  }

  function enlarge() {
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(source, 0, 0, screen.width, screen.height);
  }

  // ---- Sound: the worklet's queue, its position and the audio clock.
  class Sound {
    constructor(context, node, gain, analyser) {
      this.context = context;
      this.node = node;
      this.gain = gain;
      this.analyser = analyser;
      this.rate = context.sampleRate;
      this.opened = false;  // the card's output has started
      this.sent = 0;        // frames sent to the worklet since the start
      this.report = { consumed: 0, frame: 0, starved: 0 };  // the worklet's (audio.js)
      this.line = null;
      node.port.onmessage = (e) => { this.report = e.data; };
    }
    // Frames taken from the queue by now (the worklet reports every few render quanta).
    consumedNow() {
      const r = this.report;
      return Math.min(this.sent, r.consumed + Math.max(0, this.context.currentTime * this.rate - r.frame));
    }
    queued() { return Math.max(0, this.sent - this.consumedNow()); }
    // Which of the frames sent leaves the loudspeakers at performance time `t`, as the
    // audio clock tells it now: it jitters by a few milliseconds from one reading to the next.
    measuredAt(t) {
      const stamp = this.context.getOutputTimestamp ? this.context.getOutputTimestamp() : {};
      const seconds = stamp.performanceTime > 0
        ? stamp.contextTime + (t - stamp.performanceTime) / 1000
        : this.context.currentTime - (this.context.outputLatency || this.context.baseLatency || 0);
      const r = this.report;
      return Math.min(this.sent, r.consumed + (seconds * this.rate - r.frame));
    }
    // The same, smoothed: a line at the audio rate, drawn slowly toward the readings, and
    // laid anew when they leave it by more than a frame (a stall, a pause, a dropped queue).
    heardAt(t) {
      const measured = this.measuredAt(t);
      const predicted = this.line ? this.line.heard + (t - this.line.t) * this.rate / 1000 : NaN;
      const error = measured - predicted;
      if (!(Math.abs(error) < this.rate / 70)) this.line = { t, heard: measured };
      else this.line = { t, heard: predicted + error / 16 };
      return Math.min(this.sent, this.line.heard);
    }
    push(samples) {
      const copy = new Int16Array(samples);
      this.sent += copy.length / 2;
      this.node.port.postMessage({ samples: copy }, [copy.buffer]);  // which empties `copy`
    }
    drop() {
      this.node.port.postMessage({ drop: true });
      this.report = { ...this.report, consumed: this.sent, frame: this.context.currentTime * this.rate };
    }
    // The level leaving the graph now, as a root mean square (0 is silence).
    level() {
      const data = new Float32Array(this.analyser.fftSize);
      this.analyser.getFloatTimeDomainData(data);
      return Math.sqrt(data.reduce((sum, v) => sum + v * v, 0) / data.length);
    }
  }

  async function openSound() {
    // Created within the click; the program's pacing converts to whatever rate it gets.
    let context;
    try {
      context = new AudioContext({ sampleRate: 44100, latencyHint: 'interactive' });
    } catch (e) {
      context = new AudioContext({ latencyHint: 'interactive' });
    }
    await context.audioWorklet.addModule('audio.js');
    const node = new AudioWorkletNode(context, 'vompa-output', { numberOfInputs: 0, outputChannelCount: [2] });
    const gain = context.createGain();
    const analyser = context.createAnalyser();
    node.connect(gain);
    gain.connect(analyser);
    analyser.connect(context.destination);
    await context.resume();
    return new Sound(context, node, gain, analyser);
  }

  // ---- The host side of the program.
  const page = {
    sound: null,
    wake: null,        // resumes the machine, waiting in the page
    deadline: 0,
    timer: 0,
    paused: false,
    pausedAt: 0,
    ended: false,
    ring: [],          // retraces not yet shown: { retrace, mark, image }
    pool: [],          // spare images
    shown: null,
    framePending: false,
    presentTimer: 0,
    running: false,
    consoleText: '',
    first13h: null,    // the first retrace in mode 13h
    onPresent: null,   // called after each new picture (tests use it)
    presented: 0,
    presents: [],      // { t, retrace, mark, heard, measured } of each new picture, for the tests
    scrubbing: false,  // a drag on the seek bar shows previews instead
    fast: false,       // four times real time, silent (Tab held)
    seekAsked: null,   // { retrace, t }: a seek under way
    seekLandedAt: null,
    seeks: [],         // { retrace, ms }: from the ask to its first picture
    onSeekShown: null,

    // The machine waits until `deadline` (performance time, ms); `wake` resumes it.
    waitUntil(deadline, wake) {
      this.wake = wake;
      this.deadline = deadline;
      if (!this.paused || this.seekAsked) this.arm();
      this.schedulePresent();
    },
    arm() {
      this.timer = setTimeout(() => this.resume(), Math.max(0, this.deadline - performance.now()));
    },
    resume() {
      this.timer = 0;
      const wake = this.wake;
      if (!wake || (this.paused && !this.seekAsked)) return;
      this.wake = null;
      try {
        wake();
      } catch (e) {
        if (!(e && e.name === 'ExitStatus')) throw e;  // the program's exit, already handled
      }
    },

    frame(retrace, rgba) {
      if (this.first13h === null) {
        this.first13h = retrace;
        this.consoleText = '';  // setting the mode cleared the text screen
        $('console').hidden = true;
        screen.hidden = false;
        fit();
      }
      const image = this.pool.pop() || new ImageData(320, 200);
      image.data.set(rgba);
      const sound = this.sound;
      const landing = this.seekLandedAt === retrace;
      if (landing) this.seekLandedAt = null;
      // Fast-forward is silent: its pictures are due as they come.
      const timed = sound && sound.opened && !landing && !this.fast;
      this.ring.push({ retrace, mark: timed ? sound.sent : null, image });
      if (landing && this.paused) {
        this.present();
        return;
      }
      if (this.ring.length > ringSize) this.pool.push(this.ring.shift().image);
      this.schedulePresent();
    },

    // The picture is due when its retrace's sound is heard, less the lead (at once without
    // sound): the milliseconds until then.
    heardNow(now) {
      const sound = this.sound;
      return sound && sound.opened ? sound.heardAt(now + leadMs) : Infinity;
    },
    untilDue(entry, heard) {
      return entry.mark === null ? 0 : (entry.mark - heard) / this.sound.rate * 1000;
    },
    // Waits for the next picture's moment, then for the display frame after it. A display
    // frame asked for within a millisecond of the moment shows that picture.
    schedulePresent() {
      if (this.framePending || this.presentTimer || this.paused || !this.ring.length) return;
      const wait = this.untilDue(this.ring[0], this.heardNow(performance.now()));
      if (wait > 1) {
        this.presentTimer = setTimeout(() => { this.presentTimer = 0; this.requestFrame(); }, wait);
      } else {
        this.requestFrame();
      }
    },
    requestFrame() {
      if (this.framePending) return;
      this.framePending = true;
      requestAnimationFrame(() => { this.framePending = false; this.present(); });
    },
    present() {
      if (this.ended) return;
      const now = performance.now();
      const heard = this.heardNow(now);
      let pick = null;
      while (this.ring.length && this.untilDue(this.ring[0], heard) <= 1) {
        if (pick) this.pool.push(pick.image);
        pick = this.ring.shift();
      }
      if (pick && this.scrubbing) {
        if (this.shown) this.pool.push(this.shown.image);
        this.shown = pick;
      } else if (pick) {
        sourceContext.putImageData(pick.image, 0, 0);
        enlarge();
        if (this.shown) this.pool.push(this.shown.image);
        this.shown = pick;
        ++this.presented;
        if (this.presents.length < 100000) {
          const measured = this.sound && this.sound.opened ? this.sound.measuredAt(now) : null;
          this.presents.push({ t: now, retrace: pick.retrace, mark: pick.mark, heard, measured });
        }
        if (this.onPresent) this.onPresent(pick);
        if (this.seekAsked && this.seekAsked.begun && pick.retrace >= this.seekAsked.retrace) {
          this.seeks.push({ retrace: pick.retrace, ms: now - this.seekAsked.t });
          this.seekAsked = null;
          if (this.onSeekShown) this.onSeekShown(pick);
        }
      }
      if (window.vompaPlayer) window.vompaPlayer.update();
      this.schedulePresent();
    },

    // A seek: the pictures and sound of the run before go; the first picture of the new
    // run comes up at once, paused or not.
    seekBegun(retrace) {
      for (const entry of this.ring) this.pool.push(entry.image);
      this.ring = [];
      if (this.sound && this.sound.opened) this.sound.drop();
      if (!this.seekAsked) this.seekAsked = { retrace, t: performance.now() };
      this.seekAsked.retrace = retrace;
      this.seekAsked.begun = true;
    },
    seekLanded(retrace) {
      this.seekLandedAt = retrace;
      if (this.paused) this.pausedAt = performance.now();
    },
    // Asks the program for a seek. A paused machine runs on in real time to its next
    // retrace, where the seek begins, and is held again once the seek's picture is up.
    seek(retrace) {
      if (!this.running || this.ended) return;
      this.seekAsked = { retrace, t: performance.now(), begun: false };
      Module._vompa_seek(retrace);
      if (this.paused) {
        Module._vompa_paused_for(performance.now() - this.pausedAt);
        this.pausedAt = performance.now();
        if (this.wake && !this.timer) this.arm();
      }
    },
    // The retrace on screen, or the one a seek is going to.
    retrace() {
      if (this.seekAsked) return this.seekAsked.retrace;
      return this.shown ? this.shown.retrace : 0;
    },

    console(text) {
      this.consoleText += text.replace(/\r/g, '');
      $('console').textContent = this.consoleText;
    },

    audioOpen() {
      if (!this.sound) return 0;
      this.sound.opened = true;
      return this.sound.rate;  // the program converts from the card's rate
    },
    audioQueued() { return this.sound.queued(); },
    audioDrop() { this.sound.drop(); },
    audioPush(samples) { this.sound.push(samples); },

    pause() {
      if (this.paused || this.ended) return;
      this.paused = true;
      this.pausedAt = performance.now();
      clearTimeout(this.timer);
      clearTimeout(this.presentTimer);
      this.timer = this.presentTimer = 0;
      if (this.sound) this.sound.context.suspend();
      if (window.vompaPlayer) window.vompaPlayer.update();
    },
    play() {
      if (!this.paused || this.ended) return;
      this.paused = false;
      Module._vompa_paused_for(performance.now() - this.pausedAt);
      if (this.sound) this.sound.context.resume();
      if (this.wake) this.arm();
      this.schedulePresent();
      if (window.vompaPlayer) window.vompaPlayer.update();
    },

    end(status) {
      this.ended = true;
      clearTimeout(this.timer);
      clearTimeout(this.presentTimer);
      if (this.sound) this.sound.context.close();
      $('end-console').textContent = this.consoleText;
      $('end').hidden = false;
      $('pause').disabled = true;
      if (window.vompaPlayer) window.vompaPlayer.ended();
      $('status').textContent = status === 0 ? '' : 'exit status ' + status;
    },
  };
  window.vompa = page;

  // ---- Keys the player does not take go to the show as the PC keyboard's.
  // A key's release goes to the show only after its press did (the player may have taken
  // the press: Esc that closed the keys' list).
  const keysDown = new Set();
  page.showKey = function (e) {
    const code = scanCodes[e.code];
    if (code === undefined || !page.running || page.ended) return false;
    const down = e.type === 'keydown';
    if (!down && !keysDown.has(code)) return false;
    e.preventDefault();
    if (e.repeat) return true;
    if (down) keysDown.add(code);
    else keysDown.delete(code);
    Module._vompa_key(down ? code : code | 0x80);
    return true;
  };
  page.screen = screen;
  page.source = source;
  page.fit = fit;
  page.enlarge = enlarge;
  page.sourceContext = sourceContext;
  page.silent = silent;
  page.files = files;
  page.openSound = openSound;
  new ResizeObserver(fit).observe($('stage'));
})();
