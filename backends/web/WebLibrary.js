// What the browser build calls in the page: Web Audio, the console, saving the writable folder
// to the browser's storage and the page's loading overlay. Linked with --js-library.
mergeInto(LibraryManager.library, {
  $GravokAudio: {
    context: null,
    buses: null,    // [effects gain, music gain]
    buffers: {},    // sound id -> AudioBuffer, or a list of starts waiting for the decode
    voices: {},     // voice id -> {sound, loop, bus, source, startedAt, offset, paused, ended}
    get: function () {
      if (GravokAudio.context) return GravokAudio.context;
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return null;
      var ctx = new Context();
      GravokAudio.context = ctx;
      GravokAudio.buses = [ctx.createGain(), ctx.createGain()];
      GravokAudio.buses.forEach(function (g) { g.connect(ctx.destination); });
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
    hidden: false,
    begin: function (id) {
      var v = GravokAudio.voices[id];
      var buffer = v && GravokAudio.buffers[v.sound];
      if (!v || v.paused || v.source || !(buffer instanceof AudioBuffer)) return;
      var ctx = GravokAudio.context;
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      source.loop = v.loop;
      source.connect(GravokAudio.buses[v.bus]);
      source.onended = function () {
        if (v.source !== source) return;
        v.source = null;
        if (!v.paused) { v.ended = true; delete GravokAudio.voices[id]; }
      };
      var offset = v.loop ? v.offset % buffer.duration : Math.min(v.offset, buffer.duration);
      source.start(0, offset);
      v.source = source;
      v.startedAt = ctx.currentTime - offset;
    },
    halt: function (v) {
      if (!v.source) return;
      var s = v.source;
      v.source = null;
      try { s.stop(); } catch (e) { /* never started */ }
      s.disconnect();
    }
  },

  gravok_audio_load__deps: ['$GravokAudio'],
  gravok_audio_load: function (sound, pathPtr, dataPtr, length) {
    var ctx = GravokAudio.get();
    if (!ctx) return 0;
    var name = UTF8ToString(pathPtr);
    var bytes = HEAPU8.slice(dataPtr, dataPtr + length);
    GravokAudio.buffers[sound] = [];
    ctx.decodeAudioData(bytes.buffer, function (buffer) {
      var waiting = GravokAudio.buffers[sound];
      if (!Array.isArray(waiting)) return;  // unloaded meanwhile
      GravokAudio.buffers[sound] = buffer;
      Module['gravokSoundsDecoded'] = (Module['gravokSoundsDecoded'] || 0) + 1;
      waiting.forEach(GravokAudio.begin);
    }, function () {
      console.warn('[warning] sound ' + name + ' could not be decoded; it stays silent');
      Module['gravokSoundsFailed'] = (Module['gravokSoundsFailed'] || 0) + 1;
      delete GravokAudio.buffers[sound];
    });
    return 1;
  },

  gravok_audio_start__deps: ['$GravokAudio'],
  gravok_audio_start: function (voice, sound, loop, bus) {
    if (!GravokAudio.get() || !(sound in GravokAudio.buffers)) return 0;
    GravokAudio.voices[voice] = { sound: sound, loop: !!loop, bus: bus, source: null, startedAt: 0, offset: 0,
                                  paused: false, ended: false };
    var buffer = GravokAudio.buffers[sound];
    if (Array.isArray(buffer)) buffer.push(voice); else GravokAudio.begin(voice);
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

  gravok_audio_volume__deps: ['$GravokAudio'],
  gravok_audio_volume: function (bus, volume) {
    if (GravokAudio.get()) GravokAudio.buses[bus].gain.value = volume;
  },

  gravok_audio_unload__deps: ['$GravokAudio', 'gravok_audio_stop'],
  gravok_audio_unload: function (sound) {
    for (var id in GravokAudio.voices)
      if (GravokAudio.voices[id].sound === sound) _gravok_audio_stop(+id);
    delete GravokAudio.buffers[sound];
  },

  // A hidden page is silent at once, whatever the game's own pause does at its next step; what
  // was playing goes on from where it was when the page shows again.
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
