// The page server: what it serves, to whom, how browsers may cache it, and how it says a port is
// taken. Runs in ctest (node's own test runner) without a browser or a built page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { isOwnHost, servePage } from './serve.mjs';

let dir, page, outside, server, port;

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'gravok-serve-'));
  page = join(dir, 'page');
  outside = join(dir, 'secret');
  mkdirSync(join(page, 'sub'), { recursive: true });
  mkdirSync(outside);
  writeFileSync(join(page, 'index.html'), '<!doctype html><title>page</title>');
  writeFileSync(join(page, 'gravok.0123abcd.wasm'), Buffer.alloc(4096, 7));
  writeFileSync(join(page, 'sub', 'inner.json'), '{"ok":true}');
  writeFileSync(join(outside, 'save.txt'), 'the player\'s progress');
  symlinkSync(join(outside, 'save.txt'), join(page, 'leak.txt'));          // a file link out
  symlinkSync(outside, join(page, 'away'));                                 // a folder link out
  symlinkSync(join(page, 'sub', 'inner.json'), join(page, 'inner-link.json')); // a link that stays in
  ({ server } = await servePage(page, 0));
  port = server.address().port;
});

after(() => {
  server.close();
  rmSync(dir, { recursive: true, force: true });
});

// A raw request, so the test sets Host and the path exactly as a hostile page or client would.
function get(path, headers = {}) {
  return new Promise((done, fail) => {
    const req = request({ host: '127.0.0.1', port, path, headers: { Host: `127.0.0.1:${port}`, ...headers },
                          setHost: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => done({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString() }));
    });
    req.on('error', fail);
    req.end();
  });
}

test('only files whose real path is inside the page folder are served', async () => {
  const cases = [
    ['/', 200], ['/index.html', 200], ['/sub/inner.json', 200], ['/inner-link.json', 200],
    ['/leak.txt', 404], ['/away/save.txt', 404], ['/../secret/save.txt', 404], ['/%2e%2e/secret/save.txt', 404],
    ['/sub/..%2f..%2fsecret%2fsave.txt', 404], ['/sub', 404], ['/missing.js', 404], ['/%E0%A4%A', 404],
    ['/index.html%00.png', 404],
  ];
  for (const [path, status] of cases) {
    const res = await get(path);
    assert.equal(res.status, status, path);
    assert.doesNotMatch(res.body, /progress/, path);
  }
});

test('only the loopback names on this port are answered', async () => {
  const cases = [
    [`127.0.0.1:${port}`, 200], [`localhost:${port}`, 200], [`LOCALHOST:${port}`, 200],
    [`evil.example:${port}`, 421], ['evil.example', 421], [`127.0.0.1:${port + 1}`, 421], ['127.0.0.1', 421],
    [`127.0.0.1.evil.example:${port}`, 421], [`localhost.:${port}`, 421], ['', 421],
  ];
  for (const [host, status] of cases) assert.equal((await get('/index.html', { Host: host })).status, status, host);
  assert.equal(isOwnHost('localhost', 80), true);
  assert.equal(isOwnHost(undefined, 80), false);
});

test('hashed files are kept for a year, the rest are asked again and answered 304 when unchanged', async () => {
  const hashed = await get('/gravok.0123abcd.wasm', { 'Accept-Encoding': 'gzip' });
  assert.equal(hashed.status, 200);
  assert.match(hashed.headers['cache-control'], /max-age=31536000, immutable/);
  assert.equal(hashed.headers['content-type'], 'application/wasm');
  assert.equal(hashed.headers['content-encoding'], 'gzip');

  const first = await get('/index.html');
  assert.equal(first.headers['cache-control'], 'no-cache');
  assert.ok(first.headers.etag && first.headers['last-modified']);
  const again = await get('/index.html', { 'If-None-Match': first.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.body, '');
  assert.equal((await get('/index.html', { 'If-Modified-Since': first.headers['last-modified'] })).status, 304);
  // The gzip form is other bytes and has a tag of its own: a plain tag does not match it.
  assert.equal((await get('/index.html', { 'If-None-Match': first.headers.etag, 'Accept-Encoding': 'gzip' })).status, 200);
  assert.equal((await get('/index.html', { 'If-None-Match': '"stale"' })).status, 200);
});

test('a taken port is one line that suggests PORT=, not a stack trace', () => {
  const cli = fileURLToPath(new URL('./serve.mjs', import.meta.url));
  const run = spawnSync(process.execPath, [cli, page, '--port', String(port)], { encoding: 'utf8', timeout: 20000 });
  assert.equal(run.status, 2);
  assert.equal(run.stderr.trim().split('\n').length, 1, run.stderr);
  assert.match(run.stderr, /port \d+ is taken.*PORT=/);
  const bad = spawnSync(process.execPath, [cli, page, '--port', 'eighty'], { encoding: 'utf8', timeout: 20000 });
  assert.equal(bad.status, 2);
  assert.match(bad.stderr, /must be a number/);
});
