// A static file server for the built page, on the loopback only: `node serve.mjs DIR [--port N]`.
// It serves .wasm as application/wasm (browsers compile it while it downloads only then) and
// gzip to browsers that ask, as a real host would. Imported by the page test as well.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
};

export function servePage(root, port = 0) {
  const base = resolve(root);
  const compressed = new Map();  // path -> gzip bytes, made once
  const server = createServer(async (request, response) => {
    try {
      const url = new URL(request.url, 'http://localhost');
      // The page has no icon; browsers ask for one all the same.
      if (url.pathname === '/favicon.ico') { response.writeHead(204); response.end(); return; }
      const wanted = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
      // Only files inside the page's folder, whatever the address says.
      const path = normalize(join(base, wanted));
      if (path !== base && !path.startsWith(base + sep)) throw Object.assign(new Error('outside'), { code: 'ENOENT' });
      const info = await stat(path);
      if (!info.isFile()) throw Object.assign(new Error('not a file'), { code: 'ENOENT' });
      let body = await readFile(path);
      const headers = { 'Content-Type': TYPES[extname(path)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        if (!compressed.has(path) || compressed.get(path).mtime !== info.mtimeMs)
          compressed.set(path, { mtime: info.mtimeMs, bytes: gzipSync(body, { level: 9 }) });
        body = compressed.get(path).bytes;
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch (e) {
      response.writeHead(e.code === 'ENOENT' ? 404 : 500, { 'Content-Type': 'text/plain' });
      response.end(e.code === 'ENOENT' ? 'not found\n' : 'server error\n');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const portAt = args.indexOf('--port');
  const port = portAt >= 0 ? Number(args[portAt + 1]) : 8080;
  const root = args.find((a, i) => !a.startsWith('--') && i !== portAt + 1) || 'build/web';
  const { url } = await servePage(root, port);
  console.log(`serving ${resolve(root)} at ${url} (Ctrl-C stops)`);
}
