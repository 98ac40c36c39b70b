// What the browser build calls in the page: Web Audio, the console, saving the writable folder
// to the browser's storage and the page's loading overlay. Linked with --js-library.
mergeInto(LibraryManager.library, {
  // The mix follows the engine's (engine/audio/README.md, "The mix"), with the numbers
  // WebAudioDevice hands over from the engine's own settings (gravok_audio_configure): each
  // voice a gain (the lower of the bus volume when it started and now, 5 ms ramps, a music
  // track's loudness normalisation) and, for a mono sound, a StereoPannerNode (equal power:
  // -3 dB each side at the centre, where a plain copy into both sides is +3 dB); the two buses
  // at their fixed gains; the master through the engine's look-ahead true-peak limiter
  // (WebLimiter.worklet.js, an AudioWorklet) once it has loaded.
  $GravokAudio: {
    context: null,
    config: null,
    buses: null,    // [effects gain, music gain]: the buses' fixed gains
    volumes: [1, 1],  // the game's volume of each bus
    master: null,   // where the buses meet: the limiter's input
    buffers: {},    // sound id -> {buffer, gain}, or a list of starts waiting for the decode
    music: {},      // sound id -> true for the music's tracks (loudness-normalised)
    voices: {},     // voice id -> {sound, loop, bus, source, node, startVolume, startedAt, offset, paused, ended}
    hidden: false,
    get: function () {
      if (GravokAudio.context) return GravokAudio.context;
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context || !GravokAudio.config) return null;
      var ctx = new Context();
      var cfg = GravokAudio.config;
      GravokAudio.context = ctx;
      GravokAudio.master = ctx.createGain();
      GravokAudio.master.connect(ctx.destination);
      GravokAudio.buses = [cfg.effectsDb, cfg.musicDb].map(function (db) {
        var g = ctx.createGain();
        g.gain.value = Math.pow(10, db / 20);
        g.connect(GravokAudio.master);
        return g;
      });
      Module['gravokAudioChain'] = 'no limiter';
      var url = Module['gravokLimiterUrl'];
      if (url && ctx.audioWorklet && window.AudioWorkletNode) {
        ctx.audioWorklet.addModule(url).then(function () {
          var limiter = new AudioWorkletNode(ctx, 'gravok-limiter', {
            numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [2], channelCount: 2,
            channelCountMode: 'explicit', processorOptions: cfg.limiter });
          GravokAudio.master.disconnect();
          GravokAudio.master.connect(limiter);
          limiter.connect(ctx.destination);
          GravokAudio.limiter = limiter;
          Module['gravokAudioChain'] = 'limiter';
        }, function (e) { console.warn('[warning] the sound plays without its limiter: ' + e); });
      }
      // Browsers start sound only after the player touches the page, and count only some
      // events as that: a finger's touchend and pointerup (not its touchstart), a mouse's
      // mousedown or pointerdown, a key. All of them try, early in the capture phase, so the
      // first tap anywhere (on the sky as well as on a button) starts the sound.
      var wake = function () { if (ctx.state === 'suspended' && !GravokAudio.hidden) ctx.resume(); };
      ['pointerdown', 'pointerup', 'touchstart', 'touchend', 'mousedown', 'keydown', 'click'].forEach(function (name) {
        window.addEventListener(name, wake, { capture: true, passive: true });
      });
      Module['gravokAudioState'] = function () { return ctx.state; };
      return ctx;
    },
    level: function (v) {
      var entry = GravokAudio.buffers[v.sound];
      var gain = entry && entry.gain ? entry.gain : 1;
      return Math.min(v.startVolume, GravokAudio.volumes[v.bus]) * gain;
    },
    ramp: function (param, to) {
      var now = GravokAudio.context.currentTime;
      param.cancelScheduledValues(now);
      param.setValueAtTime(param.value, now);
      param.linearRampToValueAtTime(to, now + GravokAudio.config.rampSeconds);
    },
    begin: function (id) {
      var v = GravokAudio.voices[id];
      var entry = v && GravokAudio.buffers[v.sound];
      if (!v || v.paused || v.source || !entry || !(entry.buffer instanceof AudioBuffer)) return;
      var ctx = GravokAudio.context;
      var buffer = entry.buffer;
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      source.loop = v.loop;
      var node = ctx.createGain();
      node.gain.value = GravokAudio.level(v);  // full level on the first sample
      source.connect(node);
      if (buffer.numberOfChannels === 1 && ctx.createStereoPanner) {
        var pan = ctx.createStereoPanner();
        pan.pan.value = 0;
        node.connect(pan);
        pan.connect(GravokAudio.buses[v.bus]);
      } else {
        node.connect(GravokAudio.buses[v.bus]);
      }
      source.onended = function () {
        if (v.source !== source) return;
        v.source = null;
        if (!v.paused) { v.ended = true; delete GravokAudio.voices[id]; }
      };
      var offset = v.loop ? v.offset % buffer.duration : Math.min(v.offset, buffer.duration);
      source.start(0, offset);
      v.source = source;
      v.node = node;
      v.startedAt = ctx.currentTime - offset;
    },
    // Stops a voice's source after a 5 ms fade, so that nothing clicks.
    halt: function (v) {
      if (!v.source) return;
      var s = v.source, node = v.node;
      v.source = null;
      v.node = null;
      try {
        GravokAudio.ramp(node.gain, 0);
        s.stop(GravokAudio.context.currentTime + GravokAudio.config.rampSeconds);
      } catch (e) { /* never started */ }
      setTimeout(function () { s.disconnect(); node.disconnect(); }, 50);
    }
  },

  // The engine's numbers for the mix (WebAudioDevice, from engine/audio's settings).
  gravok_audio_configure__deps: ['$GravokAudio'],
  gravok_audio_configure: function (effectsDb, musicDb, rampSeconds, maxCopies, thresholdDb, lookAheadSeconds,
                                     releaseSeconds, tapsPtr, factor, tapCount, before) {
    GravokAudio.config = Module['gravokAudioConfig'] = {
      effectsDb: effectsDb, musicDb: musicDb, rampSeconds: rampSeconds, maxCopies: maxCopies,
      limiter: { thresholdDb: thresholdDb, lookAheadSeconds: lookAheadSeconds, releaseSeconds: releaseSeconds,
                 taps: Array.from(HEAPF32.subarray(tapsPtr >> 2, (tapsPtr >> 2) + factor * tapCount)),
                 factor: factor, tapCount: tapCount, before: before }
    };
  },

  gravok_audio_load__deps: ['$GravokAudio', 'malloc', 'free'],
  gravok_audio_load: function (sound, pathPtr, dataPtr, length, music) {
    var ctx = GravokAudio.get();
    if (!ctx) return 0;
    var name = UTF8ToString(pathPtr);
    var bytes = HEAPU8.slice(dataPtr, dataPtr + length);
    GravokAudio.buffers[sound] = [];
    ctx.decodeAudioData(bytes.buffer, function (buffer) {
      var waiting = GravokAudio.buffers[sound];
      if (!Array.isArray(waiting)) return;  // unloaded meanwhile
      var gain = 1;
      if (music) {
        // Measured once with the engine's own loudness meter, as the desktop does.
        var channels = Math.min(2, buffer.numberOfChannels), frames = buffer.length;
        var ptr = _malloc(frames * channels * 4);
        if (ptr) {
          var heap = HEAPF32.subarray(ptr >> 2, (ptr >> 2) + frames * channels);
          for (var c = 0; c < channels; ++c) {
            var data = buffer.getChannelData(c);
            for (var i = 0; i < frames; ++i) heap[i * channels + c] = data[i];
          }
          gain = _gravok_audio_music_gain(ptr, frames, channels, buffer.sampleRate);
          _free(ptr);
        }
      }
      GravokAudio.buffers[sound] = { buffer: buffer, gain: gain };
      Module['gravokSoundsDecoded'] = (Module['gravokSoundsDecoded'] || 0) + 1;
      waiting.forEach(GravokAudio.begin);
    }, function () {
      console.warn('[warning] sound ' + name + ' could not be decoded; it stays silent');
      Module['gravokSoundsFailed'] = (Module['gravokSoundsFailed'] || 0) + 1;
      delete GravokAudio.buffers[sound];
    });
    return 1;
  },

  gravok_audio_start__deps: ['$GravokAudio', 'gravok_audio_stop'],
  gravok_audio_start: function (voice, sound, loop, bus) {
    if (!GravokAudio.get() || !(sound in GravokAudio.buffers)) return 0;
    // A sound started while enough copies of it still play takes the place of the oldest.
    var copies = Object.keys(GravokAudio.voices).map(Number).filter(function (id) {
      var other = GravokAudio.voices[id];
      return other.sound === sound && !other.paused && !other.ended;
    }).sort(function (a, b) { return a - b; });
    while (copies.length >= GravokAudio.config.maxCopies) _gravok_audio_stop(copies.shift());
    GravokAudio.voices[voice] = { sound: sound, loop: !!loop, bus: bus, source: null, node: null, startedAt: 0, offset: 0,
                                  startVolume: GravokAudio.volumes[bus], paused: false, ended: false };
    var entry = GravokAudio.buffers[sound];
    if (Array.isArray(entry)) entry.push(voice); else GravokAudio.begin(voice);
    return 1;
  },

  gravok_audio_stop__deps: ['$GravokAudio'],
  gravok_audio_stop: function (voice) {
    var v = GravokAudio.voices[voice];
    if (!v) return;
    v.paused = true;  // the source's end event must not count as a natural end
    GravokAudio.halt(v);
    delete GravokAudio.voices[voice];
  },

  gravok_audio_pause__deps: ['$GravokAudio'],
  gravok_audio_pause: function (voice) {
    var v = GravokAudio.voices[voice];
    if (!v || v.paused) return;
    if (v.source) v.offset = GravokAudio.context.currentTime - v.startedAt;
    v.paused = true;
    GravokAudio.halt(v);
  },

  gravok_audio_resume__deps: ['$GravokAudio'],
  gravok_audio_resume: function (voice) {
    var v = GravokAudio.voices[voice];
    if (!v || !v.paused) return;
    v.paused = false;
    GravokAudio.begin(voice);
  },

  gravok_audio_active__deps: ['$GravokAudio'],
  gravok_audio_active: function (voice) {
    var v = GravokAudio.voices[voice];
    return v && !v.ended ? 1 : 0;
  },

  // The game's volume of a bus: every voice on it goes to the lower of its own start volume and
  // this, over a short ramp.
  gravok_audio_volume__deps: ['$GravokAudio'],
  gravok_audio_volume: function (bus, volume) {
    GravokAudio.volumes[bus] = volume;
    if (!GravokAudio.context) return;
    for (var id in GravokAudio.voices) {
      var v = GravokAudio.voices[id];
      if (v.bus === bus && v.node) GravokAudio.ramp(v.node.gain, GravokAudio.level(v));
    }
  },

  gravok_audio_unload__deps: ['$GravokAudio', 'gravok_audio_stop'],
  gravok_audio_unload: function (sound) {
    for (var id in GravokAudio.voices)
      if (GravokAudio.voices[id].sound === sound) _gravok_audio_stop(+id);
    delete GravokAudio.buffers[sound];
  },

  gravok_audio_hide__deps: ['$GravokAudio'],
  gravok_audio_hide: function (hidden) {
    GravokAudio.hidden = !!hidden;
    var ctx = GravokAudio.context;
    if (!ctx) return;
    if (hidden) ctx.suspend(); else ctx.resume();
  },

  // The first game pad the page sees, in the engine's button order (A B X Y, shoulders,
  // triggers, back, start, d-pad up down left right) and its left stick; 0 without a pad. The
  // Gamepad API has no events worth waiting for: the page asks once a frame.
  gravok_pad_state: function (buttonsPtr, axesPtr) {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    var pad = null;
    for (var i = 0; pads && i < pads.length && !pad; ++i) if (pads[i] && pads[i].connected) pad = pads[i];
    if (!pad) return 0;
    // The "standard" layout's indices for the engine's buttons.
    var order = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15];
    for (var b = 0; b < order.length; ++b) {
      var button = pad.buttons[order[b]];
      HEAPU8[buttonsPtr + b] = button && (button.pressed || button.value > 0.5) ? 1 : 0;
    }
    HEAPF32[(axesPtr >> 2)] = pad.axes.length > 0 ? pad.axes[0] : 0;
    HEAPF32[(axesPtr >> 2) + 1] = pad.axes.length > 1 ? pad.axes[1] : 0;
    return 1;
  },

  gravok_console: function (level, linePtr) {
    var line = UTF8ToString(linePtr);
    var tags = ['debug', 'info', 'warning', 'error'];
    var text = '[' + tags[level] + '] ' + line;
    if (level >= 3) console.error(text);
    else if (level === 2) console.warn(text);
    else if (level === 1) console.info(text);
    else console.debug(text);
  },

  // The writable folder is a folder of the browser's storage (IndexedDB), read in before the
  // game starts (WebStorage.pre.js); every commit of the store is written back, one sync at a time.
  $GravokSave: { busy: false, again: false, count: 0 },
  gravok_storage_sync__deps: ['$GravokSave', '$FS'],
  gravok_storage_sync: function () {
    Module['gravokSaving'] = true;
    if (GravokSave.busy) { GravokSave.again = true; return; }
    GravokSave.busy = true;
    FS.syncfs(false, function (err) {
      GravokSave.busy = false;
      Module['gravokSaving'] = GravokSave.again;
      if (err) console.warn('[warning] progress could not be written to the browser\'s storage: ' + err);
      else Module['gravokSaves'] = ++GravokSave.count;
      if (GravokSave.again) { GravokSave.again = false; _gravok_storage_sync(); }
    });
  },

  // A page going away cannot wait for the storage's write-back, which would be cut off: the
  // folder's files go to the page's synchronous storage as well, and the next start takes them
  // from there before anything else (WebStorage.pre.js).
  gravok_storage_keep_now__deps: ['$FS'],
  gravok_storage_keep_now: function () {
    try {
      var folder = '/save';
      FS.readdir(folder).forEach(function (name) {
        var path = folder + '/' + name;
        if (name === '.' || name === '..' || !FS.isFile(FS.stat(path).mode)) return;
        var bytes = FS.readFile(path);
        var text = '';
        for (var i = 0; i < bytes.length; i += 0x8000)
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        window.localStorage.setItem('gravok-save/' + name, btoa(text));
      });
    } catch (e) {
      console.warn('[warning] progress could not be kept for the next start: ' + e);
    }
  },

  // Whether every pack of the asset folder is in (WebPack.pre.js); a page without packs is.
  gravok_pack_complete: function () {
    return Module['gravokPacks'] && !Module['gravokPackComplete'] ? 0 : 1;
  },

  gravok_pack_waiting: function (waiting) {
    if (Module['gravokWaitingForPack']) Module['gravokWaitingForPack'](!!waiting);
  },

  gravok_page_ready: function () {
    if (Module['gravokPageReady']) Module['gravokPageReady']();
  },

  gravok_page_failed: function (messagePtr) {
    if (Module['gravokPageFailed']) Module['gravokPageFailed'](UTF8ToString(messagePtr));
  }
});
