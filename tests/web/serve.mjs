// A static file server for the built page, on the loopback only: `node serve.mjs DIR [--port N]`.
// It serves .wasm as application/wasm (browsers compile it while it downloads only then), gzip to
// browsers that ask, and the caching a real host would: files whose name carries their content's
// hash (gravok.3f9a0c1d.wasm) are kept by the browser for a year without asking again; the rest
// (the page, the service worker, the manifest) carry validators, so a visit asks and gets a short
// 304 when nothing changed. Imported by the page test as well.
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFile, realpath, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.pack': 'application/octet-stream',
};
// What gzip makes smaller (the packs' layouts, sheets and tables do; their PNGs and Oggs
// barely); pictures on their own are sent as they are.
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm', '.data', '.pack', '.json', '.webmanifest', '.ttf', '.ttc']);
// A name with an 8 to 16 digit hex hash before its extension never changes its content.
const HASHED = /\.[0-9a-f]{8,16}\.[a-z0-9]+$/;
const YEAR = 365 * 24 * 3600;

const notFound = () => Object.assign(new Error('not found'), { code: 'ENOENT' });

// Whether a request's Host names this server: only the loopback's names on its own port. A page
// on another site whose name was pointed at 127.0.0.1 (DNS rebinding) sends its own name and is
// refused, so it cannot read the game, its save or anything else here.
export function isOwnHost(host, port) {
  if (typeof host !== 'string') return false;
  const m = /^(127\.0\.0\.1|localhost|\[::1\])(?::(\d+))?$/i.exec(host.trim());
  if (!m) return false;
  return m[2] === undefined ? port === 80 : Number(m[2]) === port;
}

// The page folder's file for a URL path, or an ENOENT error: only regular files whose real path
// (links followed) lies inside the folder, whatever the address or a link in the folder says.
export async function pageFile(base, realBase, pathname) {
  let wanted;
  try { wanted = decodeURIComponent(pathname === '/' ? '/index.html' : pathname); } catch { throw notFound(); }
  if (wanted.includes('\0')) throw notFound();
  const path = normalize(join(base, wanted));
  if (path !== base && !path.startsWith(base + sep)) throw notFound();
  const real = await realpath(path);
  if (real !== realBase && !real.startsWith(realBase + sep)) throw notFound();
  const info = await stat(real);
  if (!info.isFile()) throw notFound();
  return { real, info };
}

export async function servePage(root, port = 0) {
  const base = resolve(root);
  const realBase = await realpath(base);
  const cache = new Map();  // real path -> {mtime, size, body, gzip, etag}
  let ownPort = port;
  const server = createServer(async (request, response) => {
    try {
      if (!isOwnHost(request.headers.host, ownPort)) {
        response.writeHead(421, { 'Content-Type': 'text/plain' });
        response.end('this server answers only 127.0.0.1 and localhost\n');
        return;
      }
      if (request.method !== 'GET' && request.method !== 'HEAD') {
        response.writeHead(405, { 'Content-Type': 'text/plain', Allow: 'GET, HEAD' });
        response.end('only GET and HEAD\n');
        return;
      }
      const url = new URL(request.url, 'http://localhost');
      // The page's icons are in its manifest; browsers ask for this one all the same.
      if (url.pathname === '/favicon.ico') { response.writeHead(204); response.end(); return; }
      const { real, info } = await pageFile(base, realBase, url.pathname);
      let entry = cache.get(real);
      if (!entry || entry.mtime !== info.mtimeMs || entry.size !== info.size) {
        const body = await readFile(real);
        const etag = `"${createHash('sha256').update(body).digest('base64url').slice(0, 22)}"`;
        entry = { mtime: info.mtimeMs, size: info.size, body, gzip: null, etag };
        cache.set(real, entry);
      }
      const ext = extname(real);
      const gzip = COMPRESSIBLE.has(ext) && /\bgzip\b/.test(request.headers['accept-encoding'] || '');
      const headers = {
        'Content-Type': TYPES[ext] || 'application/octet-stream',
        'Cache-Control': HASHED.test(real) ? `public, max-age=${YEAR}, immutable` : 'no-cache',
        // The gzip and the plain form are different bytes: each gets a tag of its own.
        ETag: gzip ? entry.etag.replace(/"$/, '-gz"') : entry.etag,
        'Last-Modified': new Date(Math.floor(info.mtimeMs / 1000) * 1000).toUTCString(),
        Vary: 'Accept-Encoding',
        'X-Content-Type-Options': 'nosniff',
      };
      const match = request.headers['if-none-match'];
      const since = Date.parse(request.headers['if-modified-since'] || '');
      const fresh = match !== undefined
        ? match.split(',').map((t) => t.trim().replace(/^W\//, '')).some((t) => t === headers.ETag || t === '*')
        : !Number.isNaN(since) && Math.floor(info.mtimeMs / 1000) * 1000 <= since;
      if (fresh) { response.writeHead(304, headers); response.end(); return; }
      let body = entry.body;
      if (gzip) {
        entry.gzip ??= gzipSync(entry.body, { level: 9 });
        body = entry.gzip;
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch (e) {
      const missing = e.code === 'ENOENT' || e.code === 'ENOTDIR' || e.code === 'ELOOP';
      response.writeHead(missing ? 404 : 500, { 'Content-Type': 'text/plain' });
      response.end(missing ? 'not found\n' : 'server error\n');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      ownPort = server.address().port;
      done({ server, url: `http://127.0.0.1:${ownPort}/` });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const portAt = args.indexOf('--port');
  const port = portAt >= 0 ? Number(args[portAt + 1]) : 8080;
  const root = args.find((a, i) => !a.startsWith('--') && i !== portAt + 1) || 'build/web';
  if (!Number.isInteger(port) || port < 1 || port > 65535) {
    console.error(`serve: the port must be a number from 1 to 65535, not "${args[portAt + 1]}"`);
    process.exit(2);
  }
  try {
    const { url } = await servePage(root, port);
    console.log(`serving ${resolve(root)} at ${url} (Ctrl-C stops)`);
  } catch (e) {
    if (e.code === 'EADDRINUSE')
      console.error(`serve: port ${port} is taken by another program; pick another one, e.g. make serve-web PORT=${port + 1}`);
    else if (e.code === 'EACCES')
      console.error(`serve: port ${port} needs more rights than this user has; pick one above 1023, e.g. make serve-web PORT=8080`);
    else if (e.code === 'ENOENT')
      console.error(`serve: ${resolve(root)} does not exist; build the page first (make web)`);
    else
      console.error(`serve: ${e.message}`);
    process.exit(2);
  }
}
