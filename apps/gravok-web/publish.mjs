// Publishes the page: takes what emscripten linked (gravok.js, gravok.wasm) and the asset pack,
// and writes the folder a host serves:
//   - the pack split in four: `boot` (what the title and the loading screen read), one font pack
//     per language (the faces cut down to the characters that language's texts and the game's
//     own strings use), and `rest` (everything else, fetched while the title shows);
//   - every file that never changes under its name carrying its content's hash (cached for a
//     year), the page, the service worker and the manifest under fixed names (revalidated);
//   - the service worker that keeps all of it for play without a network, and the manifest and
//     icons that let a phone install the page.
// Files of earlier builds are removed from the folder.
//   node publish.mjs --linked DIR --assets DIR --out DIR --sources DIR [--pyftsubset PATH]
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

const HERE = dirname(fileURLToPath(import.meta.url));

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  if (at >= 0 && process.argv[at + 1]) return process.argv[at + 1];
  if (fallback === undefined) { console.error(`publish: ${name} is missing`); process.exit(2); }
  return fallback;
}

const LINKED = option('--linked');
const ASSETS = option('--assets');
const OUT = option('--out');
const SOURCES = option('--sources');
const PYFTSUBSET = option('--pyftsubset', 'pyftsubset');

// What the title and the loading screen read before the player's first tap (the loading
// screen's own pictures and tips, the title's music and the buttons' sound): measured by
// following the page's file opens from its start to the loading screen. A file of `rest` read
// before it has arrived is reported in the console (WebPack.pre.js), which the page test fails on.
const BOOT = [/^Cover\//, /^Loading\//, /^chinese\//, /^Audio\/title\.ogg$/, /^Audio\/ui\//, /^Fonts\/CooperBlkBT\.ttf$/];
const CJK_FONT = 'Fonts/wqy-microhei.ttc';
const LATIN_FONT = 'Fonts/CooperBlkBT.ttf';
const LANGUAGES = { zh: '_cn.xml', en: '_en.xml' };
const SKIP = [/(^|\/)\.assetgen-cache$/];

function walk(dir, base = dir, out = []) {
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walk(path, base, out);
    else out.push(relative(base, path).split(sep).join('/'));
  }
  return out;
}

const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 12);

// --- fonts: every character a language can show -----------------------------------------
const assetFiles = walk(ASSETS).filter((f) => !SKIP.some((re) => re.test(f)));
const charsOf = (files) => {
  const set = new Set();
  for (const file of files) for (const c of readFileSync(file, 'utf8')) set.add(c);
  return set;
};
// Layouts, bitmap-font descriptions and the game's own strings show in both languages (the
// menu's tab captions are Chinese and English at once); each language adds its text tables.
const everywhere = charsOf([
  ...assetFiles.filter((f) => /\.(ExportJson|fnt)$/.test(f)).map((f) => join(ASSETS, f)),
  ...['src', 'apps'].flatMap((d) => walk(join(SOURCES, d), join(SOURCES, d)).filter((f) => /\.(cpp|h)$/.test(f))
    .map((f) => join(SOURCES, d, f))),
]);
const tables = (suffix) => assetFiles.filter((f) => f.endsWith(suffix)).map((f) => join(ASSETS, f));

const work = mkdtempSync(join(tmpdir(), 'gravok-publish-'));
function subset(font, chars, name) {
  const text = join(work, `${name}.txt`);
  const output = join(work, `${name}.ttf`);
  writeFileSync(text, [...chars].join(''));
  // Printable ASCII and Latin-1 always: numbers, prices and names are made at run time.
  execFileSync(PYFTSUBSET, [join(ASSETS, font), '--font-number=0', `--text-file=${text}`,
    '--unicodes=U+0020-007E,U+00A0-00FF,U+2010-2027,U+3000-303F,U+FF01-FF5E', `--output-file=${output}`,
    '--layout-features=*', '--notdef-outline', '--name-IDs=*'], { stdio: ['ignore', 'ignore', 'pipe'] });
  return readFileSync(output);
}
const allText = new Set([...everywhere, ...Object.values(LANGUAGES).flatMap((s) => [...charsOf(tables(s))])]);
const latin = subset(LATIN_FONT, allText, 'latin');
const cjk = Object.fromEntries(Object.entries(LANGUAGES).map(([lang, suffix]) =>
  [lang, subset(CJK_FONT, lang === 'zh' ? new Set([...everywhere, ...charsOf(tables(suffix))]) : everywhere, `cjk-${lang}`)]));

// --- packs ----------------------------------------------------------------------------------
// A pack: a 4-byte little-endian length, a JSON list of [path, size], then the files' bytes.
function pack(entries) {
  const index = Buffer.from(JSON.stringify(entries.map(([path, bytes]) => [path, bytes.length])));
  const head = Buffer.alloc(4);
  head.writeUInt32LE(index.length);
  return Buffer.concat([head, index, ...entries.map(([, bytes]) => bytes)]);
}
const boot = [], rest = [];
for (const file of assetFiles) {
  if (file === CJK_FONT) continue;
  const bytes = file === LATIN_FONT ? latin : readFileSync(join(ASSETS, file));
  (BOOT.some((re) => re.test(file)) ? boot : rest).push([file, bytes]);
}
const packs = {
  boot: pack(boot),
  rest: pack(rest),
  ...Object.fromEntries(Object.entries(cjk).map(([lang, bytes]) => [`font-${lang}`, pack([[CJK_FONT, bytes]])])),
};

// --- icons: the crosshair of the fire button on the title's sky --------------------------------
function png(size, paint) {
  const raw = Buffer.alloc((size * 4 + 1) * size);
  for (let y = 0; y < size; ++y) {
    raw[y * (size * 4 + 1)] = 0;
    for (let x = 0; x < size; ++x) paint(x / size, y / size, raw, y * (size * 4 + 1) + 1 + x * 4);
  }
  const chunk = (type, body) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(body.length);
    const crcBody = Buffer.concat([Buffer.from(type, 'latin1'), body]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(crcBody));
    return Buffer.concat([length, crcBody, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function icon(size) {
  return png(size, (u, v, out, at) => {
    const dx = u - 0.5, dy = v - 0.5, r = Math.hypot(dx, dy);
    // Sky to ground behind a red disc with a white ring and cross (a maskable icon's safe zone
    // is the middle 80 %: everything that matters lies inside it).
    let c = v < 0.62 ? [96 + 60 * v, 150 + 60 * v, 205] : [92, 64, 40];
    if (r < 0.3) c = [214, 48, 40];
    if ((Math.abs(r - 0.2) < 0.025 || (r < 0.27 && (Math.abs(dx) < 0.018 || Math.abs(dy) < 0.018))) && r > 0.04) c = [250, 250, 250];
    out.set([...c.map(Math.round), 255], at);
  });
}

// --- write the folder ---------------------------------------------------------------------
mkdirSync(OUT, { recursive: true });
const written = new Set();
function put(name, bytes) {
  writeFileSync(join(OUT, name), bytes);
  written.add(name);
  return name;
}
const hashed = (stem, ext, bytes) => put(`${stem}.${hashOf(bytes)}.${ext}`, bytes);

const js = readFileSync(join(LINKED, 'gravok.js'));
// The master limiter runs on the page's audio thread, from a module file of its own.
const limiter = readFileSync(join(SOURCES, 'backends/web/WebLimiter.worklet.js'));
const wasm = readFileSync(join(LINKED, 'gravok.wasm'));
const files = {
  js: hashed('gravok', 'js', js),
  wasm: hashed('gravok', 'wasm', wasm),
  limiter: hashed('limiter', 'js', limiter),
  packs: Object.fromEntries(Object.entries(packs).map(([name, bytes]) => [name, { file: hashed(name, 'pack', bytes), bytes: bytes.length }])),
  wasmBytes: wasm.length,
  // What is not there before the rest arrives: a read of it then is the boot pack's fault.
  restIndex: rest.map(([path]) => path).join('\n'),
};
const icons = [192, 512].map((size) => ({ src: hashed(`icon-${size}`, 'png', icon(size)), sizes: `${size}x${size}`, type: 'image/png', purpose: 'any maskable' }));

const manifest = {
  name: 'Gravok', short_name: 'Gravok', description: 'A side-scrolling shooter: hold the town against nine kinds of monster.',
  start_url: './', scope: './', display: 'fullscreen', orientation: 'landscape',
  background_color: '#000000', theme_color: '#000000', icons,
};
put('manifest.webmanifest', JSON.stringify(manifest, null, 2) + '\n');

// The build's version is everything the page loads: a new build is a new worker, which keeps
// the new files and drops the old ones.
const everything = [files.js, files.wasm, files.limiter, ...Object.values(files.packs).map((p) => p.file), ...icons.map((i) => i.src)];
const version = hashOf(Buffer.from(everything.join('\n')));
const page = readFileSync(join(HERE, 'index.html'), 'utf8').replace('/*GRAVOK_FILES*/{}', JSON.stringify(files));
if (page.includes('/*GRAVOK_FILES*/')) throw new Error('index.html has no /*GRAVOK_FILES*/{} to fill in');
put('index.html', page);
const worker = readFileSync(join(HERE, 'sw.js'), 'utf8')
  .replace("'/*GRAVOK_VERSION*/'", JSON.stringify(version))
  .replace('/*GRAVOK_PRECACHE*/[]', JSON.stringify(['./', 'manifest.webmanifest', ...everything]));
put('sw.js', worker);

for (const name of readdirSync(OUT))
  if (!written.has(name) && statSync(join(OUT, name)).isFile()) rmSync(join(OUT, name));
rmSync(work, { recursive: true, force: true });

const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
console.log(`publish: ${OUT}: ${files.js}, ${files.wasm}, ` +
  Object.entries(files.packs).map(([n, p]) => `${n} ${kib(p.bytes)}`).join(', ') + `; version ${version}`);
