// The page's sound: takes the program's frames from the ring its clock
// fills, in the program's own (shared) memory, at the chip's rate; the
// browser resamples to the device. A frame not yet made is played as
// silence and not counted; such gaps are told to the page.
class VordaneOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.counters = null;
    this.gaps = 0;     // frames of silence since the first frame came
    this.started = false;
    this.calls = 0;
    this.port.onmessage = (e) => {
      const { memory, ring, frames } = e.data;
      const buffer = memory.buffer;
      // written at ring, played at ring + 8, the frames from ring + 16
      this.counters = new BigInt64Array(buffer, ring, 2);
      this.frames = new Int16Array(buffer, ring + 16, frames * 2);
      this.mask = frames - 1;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0];
    const right = out[1] || out[0];
    const n = left.length;
    let take = 0;
    if (this.counters) {
      const written = Atomics.load(this.counters, 0);
      const played = Atomics.load(this.counters, 1);
      take = Math.min(n, Number(written - played));
      let at = Number(played & BigInt(this.mask));
      for (let i = 0; i < take; i++) {
        left[i] = this.frames[2 * at] / 32768;
        right[i] = this.frames[2 * at + 1] / 32768;
        at = (at + 1) & this.mask;
      }
      if (take > 0) Atomics.store(this.counters, 1, played + BigInt(take));
      if (take > 0) this.started = true;
      if (this.started && take < n) this.gaps += n - take;
      if (++this.calls % 100 === 0) this.port.postMessage({ gaps: this.gaps });
    }
    for (let i = take; i < n; i++) {
      left[i] = 0;
      right[i] = 0;
    }
    return true;
  }
}

registerProcessor("vordane-output", VordaneOutput);
