// Reads the screenshots the browser takes (8-bit RGB or RGBA, not interlaced: what Chromium
// writes) into pixels, and measures what a player would notice: black bands at the edges, a
// picture that is black all over.
import { inflateSync } from 'node:zlib';

export function readPng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace) throw new Error(`PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}`);
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? row[x - channels] : 0, b = previous[x], c = x >= channels ? previous[x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = v & 255;
    }
    for (let x = 0; x < width; ++x) row.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
    [previous, row] = [row, previous];
  }
  return { width, height, rgb };
}

const isBlack = (image, x, y) => {
  const i = (y * image.width + x) * 3;
  // The clear colour is pure black; the darkest painted ground (under a veil) is still above this.
  return image.rgb[i] + image.rgb[i + 1] + image.rgb[i + 2] <= 6;
};

// How many whole rows (top, bottom) and columns (left, right) at the edges are black from end
// to end: what a scene that does not fill the screen leaves.
export function blackBands(image) {
  const rowBlack = (y) => { for (let x = 0; x < image.width; ++x) if (!isBlack(image, x, y)) return false; return true; };
  const colBlack = (x) => { for (let y = 0; y < image.height; ++y) if (!isBlack(image, x, y)) return false; return true; };
  let top = 0, bottom = 0, left = 0, right = 0;
  while (top < image.height && rowBlack(top)) ++top;
  while (bottom < image.height - top && rowBlack(image.height - 1 - bottom)) ++bottom;
  while (left < image.width && colBlack(left)) ++left;
  while (right < image.width - left && colBlack(image.width - 1 - right)) ++right;
  return { top, bottom, left, right };
}

// The share of pixels that are not black.
export function litShare(image) {
  let lit = 0;
  for (let y = 0; y < image.height; y += 2) for (let x = 0; x < image.width; x += 2) if (!isBlack(image, x, y)) ++lit;
  return lit / (Math.ceil(image.height / 2) * Math.ceil(image.width / 2));
}
