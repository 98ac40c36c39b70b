// A returning player's profile for the page test, written in the key-value store's own file
// format (engine/storage/README.md: magic, version, flags, count, body length, the entries
// sorted by key, a CRC-32 of all before it), and the script that lays it into a fresh browser
// the way the page keeps a save when it goes away (WebStorage.pre.js reads it in at start).
import { crc32 } from 'node:zlib';

const TYPE = { int: 1, bool: 2, float: 3, string: 4 };

export function encodeStore(entries) {
  const parts = [];
  const keys = Object.keys(entries).sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
  for (const key of keys) {
    const [type, value] = entries[key];
    const name = Buffer.from(key, 'utf8');
    const head = Buffer.alloc(3);
    head.writeUInt8(TYPE[type], 0);
    head.writeUInt16LE(name.length, 1);
    let body;
    if (type === 'int') { body = Buffer.alloc(4); body.writeInt32LE(value); }
    else if (type === 'bool') body = Buffer.from([value ? 1 : 0]);
    else if (type === 'float') { body = Buffer.alloc(4); body.writeFloatLE(value); }
    else { const text = Buffer.from(value, 'utf8'); body = Buffer.concat([Buffer.alloc(4), text]); body.writeUInt32LE(text.length); }
    parts.push(head, name, body);
  }
  const entryBytes = Buffer.concat(parts);
  const header = Buffer.alloc(16);
  header.write('GKVS', 0, 'latin1');
  header.writeUInt16LE(1, 4);
  header.writeUInt16LE(0, 6);
  header.writeUInt32LE(keys.length, 8);
  header.writeUInt32LE(entryBytes.length, 12);
  const file = Buffer.concat([header, entryBytes]);
  const check = Buffer.alloc(4);
  check.writeUInt32LE(crc32(file) >>> 0);
  return Buffer.concat([file, check]);
}

// Past the tutorial (step 47 is its end), on stage 5, with coins to spend.
export const RETURNING_PLAYER = {
  Stage: ['int', 5], TutorialStep: ['int', 47], Coin: ['int', 3000], Crystal: ['int', 30],
  Music: ['bool', true], Sound: ['bool', true],
};

// A script for Page.addScriptToEvaluateOnNewDocument: the first document of the tab finds the
// profile waiting, later ones (a reload) find what the game itself kept.
export function seedScript(entries = RETURNING_PLAYER) {
  const file = encodeStore(entries).toString('base64');
  return `if (location.protocol === 'http:' && !sessionStorage.getItem('gravok-seeded')) {
    sessionStorage.setItem('gravok-seeded', '1');
    localStorage.setItem('gravok-save/store.kv', ${JSON.stringify(file)});
  }`;
}
