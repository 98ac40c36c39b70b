// The master's look-ahead true-peak limiter on the page's audio thread: the engine's Limiter
// (engine/audio/Limiter.cpp) frame for frame, fed the engine's own interpolation taps and
// settings by WebAudioDevice. Web Audio's DynamicsCompressorNode has neither look-ahead nor
// true-peak detection and lets peaks through, so it cannot stand in.
class GravokLimiter extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.taps = o.taps;            // FACTOR phases x TAPS, phase 0 unused (the sample itself)
    this.tapCount = o.tapCount;
    this.factor = o.factor;
    this.before = o.before;
    this.threshold = Math.pow(10, o.thresholdDb / 20);
    this.lookAhead = Math.max(1, Math.round(o.lookAheadSeconds * sampleRate));
    this.release = 1 - Math.exp(-1 / Math.max(1, o.releaseSeconds * sampleRate));
    this.windows = [new Float32Array(this.tapCount), new Float32Array(this.tapCount)];
    this.holdIndex = new Float64Array(this.lookAhead + 1);
    this.holdGain = new Float32Array(this.lookAhead + 1);
    this.holdHead = 0; this.holdCount = 0; this.index = 0;
    this.envelope = 1;
    this.box = new Float32Array(this.lookAhead).fill(1);
    this.boxAt = 0; this.boxSum = this.lookAhead;
    const delayFrames = (this.tapCount / 2) + this.lookAhead - 1;
    this.delay = [new Float32Array(delayFrames), new Float32Array(delayFrames)];
    this.delayAt = 0;
    this.lowest = 1;
    this.port.onmessage = () => this.port.postMessage({ lowestGain: this.lowest });
  }

  peakOf(window, sample) {
    window.copyWithin(0, 1);
    window[this.tapCount - 1] = sample;
    let peak = Math.abs(window[this.before]);
    for (let phase = 1; phase < this.factor; ++phase) {
      let sum = 0;
      const base = phase * this.tapCount;
      for (let j = 0; j < this.tapCount; ++j) sum += this.taps[base + j] * window[j];
      peak = Math.max(peak, Math.abs(sum));
    }
    return peak;
  }

  holdMinimum(required) {
    const capacity = this.holdGain.length;
    while (this.holdCount > 0) {
      const back = (this.holdHead + this.holdCount - 1) % capacity;
      if (this.holdGain[back] < required) break;
      --this.holdCount;
    }
    const at = (this.holdHead + this.holdCount) % capacity;
    this.holdIndex[at] = this.index;
    this.holdGain[at] = required;
    ++this.holdCount;
    while (this.holdIndex[this.holdHead] + capacity <= this.index) {
      this.holdHead = (this.holdHead + 1) % capacity;
      --this.holdCount;
    }
    return this.holdGain[this.holdHead];
  }

  process(inputs, outputs) {
    const input = inputs[0], output = outputs[0];
    const frames = output[0].length;
    const inL = input[0], inR = input[1] || input[0];
    for (let i = 0; i < frames; ++i) {
      const left = inL ? inL[i] : 0, right = inR ? inR[i] : 0;
      const peak = Math.max(this.peakOf(this.windows[0], left), this.peakOf(this.windows[1], right));
      const required = peak > this.threshold ? this.threshold / peak : 1;
      const held = this.holdMinimum(required);
      this.envelope = held < this.envelope ? held : this.envelope + (held - this.envelope) * this.release;
      this.boxSum += this.envelope - this.box[this.boxAt];
      this.box[this.boxAt] = this.envelope;
      this.boxAt = (this.boxAt + 1) % this.box.length;
      if (this.boxAt === 0) { this.boxSum = 0; for (let k = 0; k < this.box.length; ++k) this.boxSum += this.box[k]; }
      const gain = Math.min(1, this.boxSum / this.box.length);
      ++this.index;
      const outL = this.delay[0][this.delayAt], outR = this.delay[1][this.delayAt];
      this.delay[0][this.delayAt] = left;
      this.delay[1][this.delayAt] = right;
      this.delayAt = (this.delayAt + 1) % this.delay[0].length;
      // A clamp for a converter that would wrap; nothing reaches it in practice.
      output[0][i] = Math.max(-1, Math.min(1, outL * gain));
      if (output[1]) output[1][i] = Math.max(-1, Math.min(1, outR * gain));
      if (gain < this.lowest) this.lowest = gain;
    }
    return true;
  }
}
registerProcessor('gravok-limiter', GravokLimiter);
