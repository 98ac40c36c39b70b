// A headless Chromium driven over the DevTools protocol through a pipe (no port, no extra
// package): start it, open a page, evaluate, tap, take screenshots, collect the console.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Users' browsers may live elsewhere than Debian's: CHROMIUM names one, else the PATH is asked.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  return null;
}

export class Browser {
  static async launch({ width = 1136, height = 640, extraArgs = [] } = {}) {
    const executable = findChromium();
    if (!executable) throw new Error('no chromium found: install it (apt-get install chromium) or set CHROMIUM');
    const profile = mkdtempSync(join(tmpdir(), 'gravok-chromium-'));
    const args = [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-default-browser-check',
      '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
      // The real autoplay rule (sound only after a touch or a key); muted, as a test should be.
      '--mute-audio',
      `--window-size=${width},${height}`, `--user-data-dir=${profile}`, '--remote-debugging-pipe',
      ...extraArgs, 'about:blank',
    ];
    // Chromium refuses to start as root with its sandbox; only then is it turned off.
    if (process.getuid?.() === 0) args.unshift('--no-sandbox');
    const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    await browser.send('Target.setDiscoverTargets', { discover: true });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.stderr = '';
    child.stderr.on('data', (d) => { this.stderr += d; });
    let buffered = '';
    child.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        if (message.id && this.waiting.has(message.id)) {
          const { done, fail, method } = this.waiting.get(message.id);
          this.waiting.delete(message.id);
          if (message.error) fail(new Error(`${method}: ${message.error.message}`)); else done(message.result);
        } else {
          for (const listener of this.listeners) listener(message);
        }
      }
    });
    this.exited = new Promise((done) => child.once('exit', done));
  }

  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((done, fail) => {
      this.waiting.set(id, { done, fail, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // A page of exactly width x height CSS pixels (the window's own frame would take some).
  async newPage({ width = 1136, height = 640 } = {}) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.start();
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
    return page;
  }

  // Brings another tab to the front, which makes `page` really hidden (visibilityState
  // 'hidden', no animation frames), as a player's tab switch does; show() brings it back.
  async hide(page) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    await this.send('Target.activateTarget', { targetId });
    page.coveredBy = targetId;
  }

  async show(page) {
    await this.send('Target.activateTarget', { targetId: page.targetId });
    if (page.coveredBy) await this.send('Target.closeTarget', { targetId: page.coveredBy });
    page.coveredBy = null;
  }

  async close() {
    try { await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]); } catch { /* gone */ }
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    await this.exited;
    // Chromium's helper processes may still be writing into the profile for a moment.
    for (let attempt = 0; ; ++attempt) {
      try { rmSync(this.profile, { recursive: true, force: true }); return; } catch (e) {
        if (attempt >= 20) { console.warn(`could not remove ${this.profile}: ${e.message}`); return; }
        await new Promise((r) => setTimeout(r, 250));
      }
    }
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];  // {level, text}
    this.errors = [];   // console errors, uncaught exceptions, failed loads
    browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled') {
        const text = m.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
        this.console.push({ level: m.params.type, text });
        if (m.params.type === 'error' || m.params.type === 'assert') this.errors.push(`console.error: ${text}`);
      } else if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        this.errors.push(`exception: ${d.exception?.description || d.text}`);
      } else if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error') {
        this.errors.push(`browser: ${m.params.entry.text} ${m.params.entry.url || ''}`.trim());
      }
    });
  }

  send(method, params) { return this.browser.send(method, params, this.sessionId); }

  async start() {
    await this.send('Page.enable');
    await this.send('Runtime.enable');
    await this.send('Log.enable');
  }

  async goto(url) {
    await this.send('Page.navigate', { url });
  }

  async reload() { await this.send('Page.reload', { ignoreCache: false }); }

  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (result.exceptionDetails) throw new Error(`evaluate(${expression}): ${result.exceptionDetails.text}`);
    return result.result.value;
  }

  // Polls `expression` until it gives a truthy value; that value, or an error after `seconds`.
  async waitFor(expression, seconds, what) {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      let value;
      try { value = await this.evaluate(expression); } catch { value = undefined; }
      if (value) return value;
      if (Date.now() > until) throw new Error(`timed out after ${seconds} s waiting for ${what || expression}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  // A finger on the page: down, then up at the same point.
  async tap(x, y) {
    const point = [{ x, y, id: 1 }];
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
    await new Promise((r) => setTimeout(r, 60));
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async click(x, y) {
    await this.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
    await new Promise((r) => setTimeout(r, 60));
    await this.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
  }

  async screenshot(path) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(path, Buffer.from(data, 'base64'));
  }
}
