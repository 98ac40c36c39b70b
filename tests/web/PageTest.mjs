// The built page in a headless Chromium, as a player meets it: the title appears, a tap starts
// the game, the menu is reached, a coin pack bought in the shop is kept, a battle starts, and
// after a reload the coins bought are still there. No error may reach the console on the way.
// Writes a screenshot of every step and the page's size and cold start into OUT.
//   node tests/web/PageTest.mjs [--page build/web] [--out build/web-test]
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { Browser } from './Browser.mjs';
import { blackBands, litShare, readPng } from './Png.mjs';
import { RETURNING_PLAYER, seedScript } from './Profile.mjs';
import { servePage } from './serve.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
}

const PAGE_DIR = option('--page', 'build/web');
const OUT = option('--out', 'build/web-test');
// Software WebGL is slow: the pack's first load and a loading screen take seconds, not frames.
const STEP_SECONDS = Number(option('--step-seconds', '90'));

const state = (page) => page.evaluate(`JSON.parse(Module.ccall('gravok_test_state', 'string', [], []))`);
const locate = (page, name) => page.evaluate(`Module.ccall('gravok_test_locate', 'string', ['string'], [${JSON.stringify(name)}])`);

// Waits until the running scene is `scene` and `frames` more frames have been drawn in it, so a
// screenshot shows it settled rather than its first frame.
async function reachScene(page, scene, frames = 30) {
  await page.waitFor(`typeof Module !== 'undefined' && Module.gravokReadyAt !== undefined`, STEP_SECONDS, 'the first frame');
  const first = await page.waitFor(
    `(() => { const s = JSON.parse(Module.ccall('gravok_test_state', 'string', [], [])); return s.scene === '${scene}' && s; })()`,
    STEP_SECONDS, `the ${scene}`);
  await page.waitFor(
    `JSON.parse(Module.ccall('gravok_test_state', 'string', [], [])).frames >= ${first.frames + frames}`,
    STEP_SECONDS, `${frames} frames of the ${scene}`);
  return state(page);
}

// Taps the centre of the visible widget `name` with a finger; fails when it is not there.
async function tapWidget(page, name) {
  const at = await page.waitFor(`Module.ccall('gravok_test_locate', 'string', ['string'], [${JSON.stringify(name)}])`,
                                STEP_SECONDS, `the widget ${name}`);
  const [x, y] = at.split(',').map(Number);
  await page.tap(x, y);
  return { x, y };
}

// A screenshot of what the player sees now, with its black edges measured: a scene at the
// window's own shape (16:9) must fill it; at other shapes the bands are reported (how a scene
// fits a screen of another shape is the screens' own work).
const shots = {};
async function shot(page, name, { mustFill = false } = {}) {
  const path = join(OUT, name);
  await page.screenshot(path);
  const image = readPng(readFileSync(path));
  const bands = blackBands(image);
  const lit = litShare(image);
  shots[name] = { size: [image.width, image.height], bands, lit: Number(lit.toFixed(3)) };
  if (lit < 0.2) throw new Error(`${name} is black (${(lit * 100).toFixed(1)} % of it lit)`);
  if (mustFill && (bands.top || bands.bottom || bands.left || bands.right))
    throw new Error(`${name} has black bands ${JSON.stringify(bands)}`);
  return shots[name];
}

// The build's files as the page names them (publish.mjs writes the list into index.html), each
// raw and as gzip -9 (what serve.mjs sends); `beforeTitle` is what a first visit in `language`
// downloads before the title can show: the page, the program and the boot and font packs.
function pageFiles() {
  const html = readFileSync(join(PAGE_DIR, 'index.html'), 'utf8');
  const files = JSON.parse(/var FILES = (\{.*?\});\n/s.exec(html)[1]);
  return files;
}
function sizes(files) {
  const names = { 'index.html': 'index.html', js: files.js, wasm: files.wasm, 'sw.js': 'sw.js' };
  for (const [name, p] of Object.entries(files.packs)) names[name] = p.file;
  const out = {};
  for (const [key, file] of Object.entries(names)) {
    const bytes = readFileSync(join(PAGE_DIR, file));
    out[key] = { file, bytes: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
  }
  const sum = (keys, k) => keys.reduce((total, key) => total + out[key][k], 0);
  const first = (lang) => ['index.html', 'js', 'wasm', 'boot', `font-${lang}`];
  return {
    files: out,
    whole: { bytes: sum(Object.keys(out), 'bytes'), gzip: sum(Object.keys(out), 'gzip') },
    beforeTitle: Object.fromEntries(['zh', 'en'].map((l) => [l, { bytes: sum(first(l), 'bytes'), gzip: sum(first(l), 'gzip') }])),
  };
}

async function main() {
  mkdirSync(OUT, { recursive: true });
  const files = pageFiles();
  const report = { sizes: sizes(files), steps: [] };
  let { server, url } = await servePage(PAGE_DIR);
  const port = server.address().port;
  const stopServer = () => new Promise((done) => { server.closeAllConnections(); server.close(done); });
  const browser = await Browser.launch();
  const step = (what, extra = {}) => {
    report.steps.push({ what, ...extra });
    console.log(`ok: ${what}${Object.keys(extra).length ? ' ' + JSON.stringify(extra) : ''}`);
  };
  let page;
  try {
    // A returning player: past the tutorial, on stage 5, so every step runs (the shop as well).
    page = await browser.newPage();
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: seedScript() });
    await page.goto(url);

    // The title: cold start is the page's own clock from the navigation to the title's first frame.
    const title = await reachScene(page, 'title');
    if (title.stage !== RETURNING_PLAYER.Stage[1] || title.coin !== RETURNING_PLAYER.Coin[1])
      throw new Error(`the returning player's profile did not load: ${JSON.stringify(title)}`);
    const coldStartMs = Math.round(await page.evaluate('Module.gravokReadyAt'));
    report.coldStartMs = coldStartMs;
    await shot(page, 'title.png', { mustFill: true });
    step('the title appears', { coldStartMs, coin: title.coin });

    // Fingers on the title's sky, away from its buttons: each finger is its own touch, the lowest
    // free id while it is down, and lets go alone.
    // The browser's real autoplay rule holds: no sound before the player's first touch...
    const audioState = `Module.gravokAudioState ? Module.gravokAudioState() : 'none'`;
    const before = await page.evaluate(audioState);
    if (before !== 'suspended') throw new Error(`before any touch the sound is "${before}", not held back`);
    const A = { x: 60, y: 60, id: 11 }, B = { x: 160, y: 80, id: 22 }, C = { x: 260, y: 70, id: 33 };
    const fingers = [
      ['touchStart', [A], '1'],
      ['touchStart', [A, B], '1,2'],
      ['touchEnd', [A], '2'],            // the first finger up, the second still down
      ['touchStart', [B, C], '2,1'],     // a new finger takes the free id 1
      ['touchEnd', [], ''],
    ];
    for (const [type, touchPoints, expected] of fingers) {
      const before = (await state(page)).frames;
      await page.send('Input.dispatchTouchEvent', { type, touchPoints });
      await page.waitFor(`JSON.parse(Module.ccall('gravok_test_state', 'string', [], [])).frames > ${before + 1}`, STEP_SECONDS, 'a frame');
      const ids = await page.evaluate(`Module.ccall('gravok_test_touches', 'string', [], [])`);
      if (ids !== expected)
        throw new Error(`${type} ${touchPoints.map((p) => p.id).join(',')}: the engine has touches "${ids}", not "${expected}"`);
    }
    if ((await state(page)).scene !== 'title') throw new Error('fingers on the sky left the title');
    step('fingers are touches of their own');
    // ...and the first of them, on the empty sky, started it.
    await page.waitFor(`${audioState} === 'running'`, 10, 'the sound to start with the first touch');
    step('the first touch anywhere starts the sound', { before });

    // The title's music switch is written at once: after the reload it must still be off.
    await tapWidget(page, 'ButtonMusic');
    const musicOff = await page.waitFor(
      `(() => { const s = JSON.parse(Module.ccall('gravok_test_state', 'string', [], [])); return s.music === 0 && s; })()`,
      STEP_SECONDS, 'the music switched off');
    step('the title\'s music switch turns the music off', { music: musicOff.music });

    await tapWidget(page, 'ButtonPlay');
    const menu = await reachScene(page, 'menu');
    await shot(page, 'menu.png', { mustFill: true });
    step('a tap on the title reaches the menu', { coin: menu.coin });

    // A 4:3 window: the canvas follows it and the menu keeps its proportions.
    await page.send('Emulation.setDeviceMetricsOverride', { width: 960, height: 720, deviceScaleFactor: 1, mobile: false });
    const canvas = await page.waitFor(
      `(() => { const c = document.getElementById('canvas'); return c.width === 960 && c.height === 720 && [c.width, c.height]; })()`,
      STEP_SECONDS, 'the canvas to follow the window');
    await reachScene(page, 'menu', 10);
    await shot(page, 'menu-4x3.png');
    // A phone of pixel ratio 3 held both ways: the canvas is drawn at twice its CSS size, not
    // three times (a third more pixels than that is a third fewer frames in software).
    const phones = [];
    for (const [name, width, height] of [['landscape', 844, 390], ['portrait', 390, 844]]) {
      await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 3, mobile: true });
      const pixels = await page.waitFor(`(() => { const c = document.getElementById('canvas');
        return c.width === ${width * 2} && c.height === ${height * 2} && [c.width, c.height]; })()`,
                                        STEP_SECONDS, `the ${name} phone's canvas at twice its size`);
      await reachScene(page, 'menu', 10);
      await shot(page, `menu-phone-${name}.png`);
      phones.push({ name, css: [width, height], pixels });
    }
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1136, height: 640, deviceScaleFactor: 1, mobile: false });
    await page.waitFor(`document.getElementById('canvas').width === 1136`, STEP_SECONDS, 'the canvas back at 1136');
    await reachScene(page, 'menu', 10);
    step('the canvas follows the window, at most twice its size in pixels', { canvas, phones });

    // Even frames: over two seconds of the menu, the animation frames that ran no engine step
    // (the same picture again, a stutter a player sees).
    const evenFrom = await state(page);
    await new Promise((r) => setTimeout(r, 2000));
    const evenTo = await state(page);
    const drawn = evenTo.frames - evenFrom.frames, idle = evenTo.idle - evenFrom.idle;
    report.frames = { drawn, stepped: evenTo.stepped - evenFrom.stepped, withoutStep: idle };
    if (drawn < 20 || idle > drawn * 0.1) throw new Error(`of ${drawn} frames drawn in 2 s, ${idle} ran no step`);
    step('the frames step evenly', report.frames);

    // The GPU goes away (WEBGL_lose_context does what a GPU reset does): the game runs on, and
    // when the browser gives the context back every texture is there again.
    const stateOf = `JSON.parse(Module.ccall('gravok_test_state', 'string', [], []))`;
    await page.evaluate(`(window.gravokLoseContext = document.getElementById('canvas').getContext('webgl')
      .getExtension('WEBGL_lose_context')).loseContext(), 1`);
    const lost = await page.waitFor(`(() => { const s = ${stateOf}; return s.lost === 1 && s; })()`, 10, 'the context lost');
    await page.waitFor(`${stateOf}.stepped >= ${lost.stepped + 30}`, STEP_SECONDS, 'the game going on without a context');
    await page.evaluate(`window.gravokLoseContext.restoreContext(), 1`);
    await page.waitFor(`(() => { const s = ${stateOf}; return s.lost === 0 && s.restores === 1; })()`, STEP_SECONDS,
                       'the context restored');
    await reachScene(page, 'menu', 10);
    const restored = await shot(page, 'menu-restored.png', { mustFill: true });
    if (restored.lit < shots['menu.png'].lit * 0.9)
      throw new Error(`after the restore ${restored.lit} of the menu is lit, before ${shots['menu.png'].lit}`);
    step('a lost WebGL context comes back with every texture', { lit: restored.lit });

    // A coin pack from the sandbox store, which answers a payment a moment later. A new player's
    // menu is held by the tutorial's first lesson (only the fight button answers) until the first
    // battle is won, so the shop is tried only on a profile past it.
    const lessonAt = () => page.evaluate(`Module.ccall('gravok_test_tutorial', 'string', [], [])`);
    let bought = null;
    if (!(await lessonAt())) {
      await tapWidget(page, 'ShopButton');
      await page.waitFor(`Module.ccall('gravok_test_locate', 'string', ['string'], ['Button1'])`, STEP_SECONDS, 'the shop');
      const savesBefore = await page.evaluate('Module.gravokSaves || 0');
      await tapWidget(page, 'Button1');
      bought = await page.waitFor(
        `(() => { const s = JSON.parse(Module.ccall('gravok_test_state', 'string', [], [])); return s.coin > ${menu.coin} && s; })()`,
        STEP_SECONDS, 'the coins of the pack');
      // The purchase's commit is written back to the browser's storage by itself, soon after.
      await page.waitFor(`!Module.gravokSaving && (Module.gravokSaves || 0) > ${savesBefore}`, STEP_SECONDS,
                         'the profile written to the browser storage');
      await shot(page, 'shop.png', { mustFill: true });
      step('a coin pack bought in the shop', { before: menu.coin, after: bought.coin });

      // A game pad (the Gamepad API answered by the page itself, as a pad plugged in would):
      // the d-pad moves the focus from button to button until it is on the fight button, and A
      // presses it.
      await page.evaluate(`(() => {
        const pad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                      buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
        window.gravokPad = pad;
        navigator.getGamepads = () => [pad];
        return 1; })()`);
      const padPress = async (index) => {
        for (const down of [true, false]) {
          const before = (await state(page)).frames;
          await page.evaluate(`window.gravokPad.buttons[${index}] = { pressed: ${down}, value: ${down ? 1 : 0} }, 1`);
          await page.waitFor(`${stateOf}.frames > ${before + 1}`, STEP_SECONDS, 'a frame');
        }
      };
      const [A, RIGHT, DOWN] = [0, 15, 13];
      const visited = [];
      for (let push = 0; push < 16 && (await state(page)).focus !== 'FightButton'; ++push) {
        await padPress(push % 2 ? DOWN : RIGHT);
        visited.push((await state(page)).focus);
      }
      if ((await state(page)).focus !== 'FightButton') throw new Error(`the pad's focus went ${visited.join(' ')}, never on the fight button`);
      await shot(page, 'menu-pad-focus.png', { mustFill: true });
      step('a game pad moves the focus to the fight button', { visited });
      await padPress(A);
    } else {
      step('the shop is skipped: the tutorial holds a new player\'s menu');
      // The lesson's hole is the fight button: the tap goes where the prompt points.
      const [x, y] = (await lessonAt()).split(',').map(Number);
      await page.tap(x, y);
    }
    // Past the opening sweep over the field (2.7 s): the battle has started.
    const battle = await reachScene(page, 'battle', 240);
    await shot(page, 'battle.png', { mustFill: true });
    step('the fight button starts a battle', { stage: battle.stage, lesson: battle.lesson });

    // A tab switch: the page is really hidden and runs no frame; its sound stops at once and
    // the battle is paused behind its dialog before the player is back, as a phone's is.
    await browser.hide(page);
    await page.waitFor(`document.visibilityState === 'hidden'`, STEP_SECONDS, 'the page hidden behind another tab');
    const hidden = await page.waitFor(`(() => { const s = JSON.parse(Module.ccall('gravok_test_state', 'string', [], []));
      return ${audioState} === 'suspended' && s.paused && s; })()`, 10, 'the sound off and the battle paused while hidden');
    // A frame already asked for may still come; after that none.
    await new Promise((r) => setTimeout(r, 300));
    const framesHidden = (await state(page)).frames;
    await new Promise((r) => setTimeout(r, 700));
    if ((await state(page)).frames !== framesHidden) throw new Error('a hidden page went on drawing frames');
    await browser.show(page);
    await page.waitFor(`document.visibilityState === 'visible'`, STEP_SECONDS, 'the page shown again');
    await page.waitFor(`Module.ccall('gravok_test_locate', 'string', ['string'], ['ButtonResume'])`, STEP_SECONDS,
                       'the pause dialog after the tab came back');
    await page.waitFor(`${audioState} === 'running'`, 10, 'the sound back with the page');
    await reachScene(page, 'battle', 10);
    await shot(page, 'battle-paused.png', { mustFill: true });
    step('a hidden tab is silent at once and pauses the battle', { framesHidden });

    // The title's music and the menu's and battle's sounds went through the browser's decoder.
    const sounds = await page.evaluate(`({ decoded: Module.gravokSoundsDecoded || 0, failed: Module.gravokSoundsFailed || 0 })`);
    if (!sounds.decoded || sounds.failed) throw new Error(`sounds decoded ${sounds.decoded}, failed ${sounds.failed}`);
    step('the sounds decode', sounds);

    // The mix is the engine's: the buses meet in its true-peak limiter, which holds a square
    // wave at +6 dBFS (rendered offline through the very module the page loaded) under its
    // ceiling, between samples too, and lets it through at the ceiling rather than silence it.
    const chain = await page.evaluate('Module.gravokAudioChain');
    if (chain !== 'limiter') throw new Error(`the page's sound goes out through "${chain}"`);
    const limited = await page.evaluate(`(async () => {
      const cfg = Module.gravokAudioConfig;
      const ctx = new OfflineAudioContext(2, 22050, 44100);
      await ctx.audioWorklet.addModule(Module.gravokLimiterUrl);
      const buffer = ctx.createBuffer(2, 22050, 44100);
      for (let c = 0; c < 2; ++c) { const d = buffer.getChannelData(c); for (let i = 0; i < d.length; ++i) d[i] = (i % 100 < 50 ? 2 : -2); }
      const source = ctx.createBufferSource();
      source.buffer = buffer;
      const limiter = new AudioWorkletNode(ctx, 'gravok-limiter', { numberOfInputs: 1, numberOfOutputs: 1,
        outputChannelCount: [2], channelCount: 2, channelCountMode: 'explicit', processorOptions: cfg.limiter });
      source.connect(limiter).connect(ctx.destination);
      source.start();
      const out = await ctx.startRendering();
      let peak = 0;
      for (let c = 0; c < 2; ++c) for (const x of out.getChannelData(c)) peak = Math.max(peak, Math.abs(x));
      return { peakDb: 20 * Math.log10(peak), ceilingDb: cfg.limiter.thresholdDb, effectsDb: cfg.effectsDb };
    })()`);
    if (!(limited.peakDb <= limited.ceilingDb + 0.05 && limited.peakDb > limited.ceilingDb - 3))
      throw new Error(`the limiter let a +6 dBFS square out at ${limited.peakDb.toFixed(2)} dBFS (ceiling ${limited.ceilingDb})`);
    step('the sound goes out through the engine\'s limiter', limited);

    // What the profile held before the reload (the coins bought) is what the title finds after
    // it. The tutorial's step is not compared: the game keeps it unwritten until something else
    // asks the store to write, as on the phone.
    await page.waitFor(`!Module.gravokSaving && (Module.gravokSaves || 0) > 0`, STEP_SECONDS, 'a write to the browser storage');
    const kept = await state(page);
    await page.reload();
    const again = await reachScene(page, 'title');
    await shot(page, 'title-after-reload.png', { mustFill: true });
    for (const key of ['coin', 'crystal', 'stage', 'music'])
      if (again[key] !== kept[key]) throw new Error(`after the reload the profile's ${key} is ${again[key]}, not ${kept[key]}`);
    if (bought && again.coin !== bought.coin)
      throw new Error(`after the reload the profile has ${again.coin} coins, not the ${bought.coin} bought`);
    if (again.music !== 0) throw new Error('after the reload the music is on again');
    step('the profile is still there after a reload', { coin: again.coin, music: again.music });

    // The title's music, switched on again, comes back after a tab switch.
    await tapWidget(page, 'ButtonMusic');
    await page.waitFor(`(() => { const s = JSON.parse(Module.ccall('gravok_test_state', 'string', [], []));
      return s.music === 1 && s.playing === 1 && ${audioState} === 'running'; })()`, STEP_SECONDS, 'the title music on');
    await browser.hide(page);
    await page.waitFor(`document.visibilityState === 'hidden' && ${audioState} === 'suspended'`, 10, 'the title silent while hidden');
    await browser.show(page);
    await page.waitFor(`(() => { const s = JSON.parse(Module.ccall('gravok_test_state', 'string', [], []));
      return s.playing === 1 && ${audioState} === 'running'; })()`, STEP_SECONDS, 'the title music back after the tab switch');
    step('the title music comes back after a tab switch');

    if (page.errors.length) throw new Error(`the console showed errors:\n  ${page.errors.join('\n  ')}`);
    step('no error in the console');

    // Offline: once every file is in, the service worker keeps the whole build; with the server
    // gone a reload still reaches the title (offline.png), as an installed page on a phone does.
    const precache = JSON.parse(/const PRECACHE = (\[.*?\]);/s.exec(readFileSync(join(PAGE_DIR, 'sw.js'), 'utf8'))[1]);
    const version = /const VERSION = "([0-9a-f]+)"/.exec(readFileSync(join(PAGE_DIR, 'sw.js'), 'utf8'))[1];
    const keptBuild = (name) => `(async () => { const keys = await caches.keys();
      if (keys.length !== 1 || keys[0] !== 'gravok-' + ${JSON.stringify(name)}) return false;
      return (await (await caches.open(keys[0])).keys()).length >= ${precache.length}; })()`;
    await page.waitFor(`!!navigator.serviceWorker.controller && ${keptBuild(version)}`, STEP_SECONDS, 'the service worker keeping the build');
    const manifest = await page.evaluate(`fetch('manifest.webmanifest').then((r) => r.json())`);
    if (manifest.display !== 'fullscreen' || !manifest.icons.some((i) => i.sizes === '512x512'))
      throw new Error(`the manifest does not make the page installable: ${JSON.stringify(manifest)}`);
    await stopServer();
    await page.reload();
    const offline = await reachScene(page, 'title');
    await shot(page, 'offline.png', { mustFill: true });
    if (offline.coin !== again.coin) throw new Error(`offline the profile has ${offline.coin} coins, not ${again.coin}`);
    step('with no network the page plays from what the service worker kept', { files: precache.length, version });

    // A new build on the server (here the same one under another version, its boot pack under
    // a new name): the next visit starts it, and its worker replaces the old build's files.
    const next = mkdtempSync(join(tmpdir(), 'gravok-next-build-'));
    cpSync(PAGE_DIR, next, { recursive: true });
    const oldBoot = files.packs.boot.file, newBoot = oldBoot.replace(/\.[0-9a-f]+\.pack$/, '.0123456789ab.pack');
    renameSync(join(next, oldBoot), join(next, newBoot));
    const nextVersion = 'feedfacecafe';
    for (const name of ['index.html', 'sw.js'])
      writeFileSync(join(next, name), readFileSync(join(next, name), 'utf8').replaceAll(oldBoot, newBoot).replace(`"${version}"`, `"${nextVersion}"`));
    ({ server, url } = await servePage(next, port));
    await page.reload();
    await reachScene(page, 'title');
    await page.waitFor(keptBuild(nextVersion), STEP_SECONDS, 'the new build kept and the old one dropped');
    const loaded = await page.evaluate(`performance.getEntriesByType('resource').some((e) => e.name.endsWith(${JSON.stringify(newBoot)}))`);
    if (!loaded) throw new Error('the new build\'s boot pack was not the one loaded');
    await stopServer();
    rmSync(next, { recursive: true, force: true });
    ({ server, url } = await servePage(PAGE_DIR, port));
    step('a new build replaces the kept one', { version: nextVersion });

    // A first visit on a 10 Mbit/s line (a new browser: nothing cached, no service worker): the
    // bar fills in steps, never going back, and the title shows within 3 s; a tap on the title
    // at once, before the menu's files are in, waits for them (a thin bar says so) and reaches
    // the menu with no file read before it arrived.
    const slowBrowser = await Browser.launch();
    try {
      const slow = await slowBrowser.newPage();
      await slow.send('Network.enable');
      const held = [];
      slowBrowser.listeners.push((m) => { if (m.method === 'Fetch.requestPaused' && m.sessionId === slow.sessionId) held.push(m.params.requestId); });
      await slow.send('Fetch.enable', { patterns: [{ urlPattern: '*/rest.*.pack', requestStage: 'Request' }] });
      await slow.send('Network.emulateNetworkConditions',
                      { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 });
      await slow.goto(url + '?lang=zh');
      const filled = [];
      for (const until = Date.now() + STEP_SECONDS * 1000; Date.now() < until;) {
        const bar = await slow.evaluate(`(() => { const l = document.getElementById('loading');
          return l ? { hidden: l.hidden, value: Number(document.getElementById('bar').getAttribute('aria-valuenow')) } : null; })()`);
        if (bar && bar.hidden) break;
        if (bar && filled[filled.length - 1] !== bar.value) filled.push(bar.value);
        if (filled.length === 3) await slow.screenshot(join(OUT, 'loading.png'));
        await new Promise((r) => setTimeout(r, 50));
      }
      const between = filled.filter((v) => v > 0 && v < 100);
      if (between.length < 3 || filled.some((v, i) => i > 0 && v < filled[i - 1]))
        throw new Error(`the loading bar went ${filled.join(' ')}`);
      await slow.waitFor(`typeof Module !== 'undefined' && Module.gravokReadyAt !== undefined`, STEP_SECONDS, 'the title');
      const titleMs = Math.round(await slow.evaluate('Module.gravokReadyAt'));
      // What the line adds to the machine's own cold start (software WebGL on a shared machine
      // takes a second or more by itself): the page's files must cost at most 2 s of it.
      const lineMs = titleMs - report.coldStartMs;
      report.slowLine = { megabitsPerSecond: 10, titleMs, lineMs, beforeTitleGzip: report.sizes.beforeTitle.zh.gzip };
      if (lineMs > 2000) throw new Error(`on a 10 Mbit/s line the title took ${titleMs} ms, ${lineMs} ms more than on the loopback`);
      step('on a 10 Mbit/s line the bar fills and the title shows', { titleMs, lineMs, steps: filled.length });

      // The rest of the files is held back on its way (the browser's own request interception)
      // until the tap has landed and the wait is seen.
      await reachScene(slow, 'title', 20);
      if (await slow.evaluate('!!Module.gravokPackComplete')) throw new Error('the rest of the files came with the title');
      await tapWidget(slow, 'ButtonPlay');
      await slow.waitFor(`!document.getElementById('rest').hidden`, STEP_SECONDS, 'the thin bar of the files still coming');
      const waited = await state(slow);
      if (waited.scene !== 'loading') throw new Error(`waiting for the files, the game is in the ${waited.scene}`);
      await slow.screenshot(join(OUT, 'waiting-for-files.png'));
      if (!held.length) throw new Error('the rest of the files was never asked for');
      for (const requestId of held) await slow.send('Fetch.continueRequest', { requestId });
      await slow.send('Fetch.disable');
      await reachScene(slow, 'menu', 5);
      if (!(await slow.evaluate(`document.getElementById('rest').hidden`))) throw new Error('the thin bar stayed');
      if (slow.errors.length) throw new Error(`the console showed errors:\n  ${slow.errors.join('\n  ')}`);
      step('a tap on the title before the rest of the files came waits for them and reaches the menu');
    } finally {
      await slowBrowser.close();
    }

    // Without WebGL the page says so instead of a black canvas, and fetches no game.
    const bare = await Browser.launch({ extraArgs: ['--disable-webgl', '--disable-3d-apis'] });
    try {
      const noGl = await bare.newPage();
      await noGl.goto(url);
      const said = await noGl.waitFor(`!document.getElementById('problem').hidden && document.getElementById('problem-title').textContent`,
                                      STEP_SECONDS, 'the notice that WebGL is missing');
      if (!/WebGL/.test(said)) throw new Error(`without WebGL the page says "${said}"`);
      await noGl.screenshot(join(OUT, 'no-webgl.png'));
      step('without WebGL the page says so', { said });
    } finally {
      await bare.close();
    }
    report.passed = true;
  } catch (e) {
    report.passed = false;
    report.failure = String(e && e.message || e);
    if (page) {
      try { await page.screenshot(join(OUT, 'failure.png')); } catch { /* page gone */ }
      report.console = page.console.slice(-40);
      report.errors = page.errors;
    }
    console.error(`FAILED: ${report.failure}`);
    if (page) for (const line of page.console.slice(-20)) console.error(`  console ${line.level}: ${line.text}`);
  } finally {
    await browser.close();
    await stopServer();
    report.screenshots = shots;
    writeFileSync(join(OUT, 'report.json'), JSON.stringify(report, null, 2) + '\n');
  }
  const mib = (n) => (n / 1048576).toFixed(2);
  const { whole, beforeTitle } = report.sizes;
  console.log(`page: ${mib(whole.bytes)} MiB, ${mib(whole.gzip)} MiB gzip; before the title ${mib(beforeTitle.zh.gzip)} MiB ` +
              `gzip in Chinese, ${mib(beforeTitle.en.gzip)} in English` +
              (report.slowLine ? `; the title in ${report.slowLine.titleMs} ms at 10 Mbit/s` : '') +
              (report.coldStartMs !== undefined ? `; cold start to the title ${report.coldStartMs} ms` : '') +
              `; screenshots and report.json in ${OUT}`);
  process.exit(report.passed ? 0 : 1);
}

main();
