// The card's output on the audio thread: the chunks the page sends, played in order, and
// silence when they run out. Every few render quanta it tells the page how far it got:
// at context frame `frame` it had taken `consumed` frames from its queue.
'use strict';
class VompaOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];    // Int16Array chunks of interleaved stereo, or counts of silent frames
    this.offset = 0;    // frames of queue[0] already played
    this.consumed = 0;
    this.starved = 0;
    this.quanta = 0;
    this.port.onmessage = (e) => {
      const m = e.data;
      if (m.samples) this.queue.push(m.samples);
      else if (m.silence) this.queue.push(m.silence);
      else if (m.drop) {
        for (const chunk of this.queue) this.consumed += VompaOutput.frames(chunk);
        this.consumed -= this.offset;
        this.queue = [];
        this.offset = 0;
      }
    };
  }

  static frames(chunk) { return typeof chunk === 'number' ? chunk : chunk.length / 2; }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1];
    const frame = currentFrame, before = this.consumed;
    let i = 0;
    while (i < left.length && this.queue.length) {
      const chunk = this.queue[0];
      const n = Math.min(VompaOutput.frames(chunk) - this.offset, left.length - i);
      if (typeof chunk === 'number') {
        left.fill(0, i, i + n);
        right.fill(0, i, i + n);
      } else {
        for (let k = 0, j = 2 * this.offset; k < n; ++k, j += 2) {
          left[i + k] = chunk[j] / 32768;
          right[i + k] = chunk[j + 1] / 32768;
        }
      }
      i += n;
      this.offset += n;
      this.consumed += n;
      if (this.offset === VompaOutput.frames(chunk)) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    left.fill(0, i);
    right.fill(0, i);
    if (this.consumed > 0) this.starved += left.length - i;
    if (++this.quanta % 4 === 0) this.port.postMessage({ consumed: before, frame, starved: this.starved });
    return true;
  }
}
registerProcessor('vompa-output', VompaOutput);
