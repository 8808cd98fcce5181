// A photobook demo shoot: JPEGs with EXIF capture times, made from the freely licensed
// photographs that Debian's python3-skimage ships. Each source is read once through `vips`;
// crops, mirror images, tints, blur and shifts are done here on the pixels, and one
// `vipsthumbnail` run per JPEG quality writes the files.
//
// The shoot has distinct shots (different pictures, crops and mirror images, so that their
// perceptual hashes lie far apart), blurred copies of some of them, groups of near-duplicates
// (a shift of a few pixels and a stronger compression, a slightly brighter frame), and a known
// set of shots cropped around the astronaut's face. Capture times fall into moments over one
// day, with more than an hour between moments.
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { rgbPngBytes, withCaptureTime } from './media-fixtures.mjs';

const run = promisify(execFile);
export const PICTURES = process.env.PELGO_SKIMAGE_DATA ?? '/usr/lib/python3/dist-packages/skimage/data';

// Crops as shares of the picture: [left, top, width, height], and whether mirrored.
const FRAMINGS = [
  { crop: [0, 0, 1, 1] },
  { crop: [0.2, 0.2, 0.6, 0.6], flip: true },
  { crop: [0, 0.3, 0.55, 0.7] },
  { crop: [0.4, 0, 0.6, 0.55], flip: true },
  { crop: [0.05, 0.05, 0.75, 0.75] },
];
// Crops of the astronaut that keep her face (about 0.34–0.54 across, 0.1–0.34 down) whole
// and large enough for a frontal face detector.
const FACE_FRAMINGS = [
  { crop: [0, 0, 1, 1] },
  { crop: [0, 0, 1, 1], flip: true },
  { crop: [0.1, 0, 0.7, 0.7] },
  { crop: [0.2, 0, 0.5, 0.5], flip: true },
  { crop: [0, 0, 0.85, 0.6] },
  { crop: [0.15, 0.02, 0.6, 0.6], flip: true },
];
// Colour and black-and-white sources that stay sharp in every framing; tints keep the colour
// photos from looking alike.
const SOURCES = [
  'coffee.png', 'chelsea.png', 'rocket.jpg', 'motorcycle_left.png', 'ihc.png', 'camera.png', 'coins.png',
  'moon.png', 'brick.png', 'grass.png', 'gravel.png', 'page.png', 'text.png',
];
const TINTS = [[1, 1, 1], [1.1, 1, 0.88], [0.9, 1, 1.12], [1.05, 1.05, 0.9]];

// A picture as { width, height, rgb }, read through `vips` into its own format (a 64-byte
// header, then the pixels) and widened to RGB.
async function load(name, scratch) {
  const file = join(scratch, `${name}.v`);
  await run('vips', ['copy', join(PICTURES, name), file]);
  const v = readFileSync(file);
  const width = v.readUInt32LE(4), height = v.readUInt32LE(8), bands = v.readUInt32LE(12);
  if (v.readUInt32LE(20) !== 0) throw new Error(`${name} is not 8-bit`);
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; i += 1) {
    for (let c = 0; c < 3; c += 1) rgb[i * 3 + c] = v[64 + i * bands + (bands >= 3 ? c : 0)];
  }
  return { width, height, rgb, grey: bands < 3 };
}

function crop(img, [fx, fy, fw, fh], dx = 0, dy = 0) {
  const x0 = Math.round(img.width * fx) + dx, y0 = Math.round(img.height * fy) + dy;
  const width = Math.min(Math.round(img.width * fw), img.width - x0), height = Math.min(Math.round(img.height * fh), img.height - y0);
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y += 1) img.rgb.copy(rgb, y * width * 3, ((y0 + y) * img.width + x0) * 3, ((y0 + y) * img.width + x0 + width) * 3);
  return { width, height, rgb };
}

function mirror(img) {
  const rgb = Buffer.alloc(img.rgb.length);
  for (let y = 0; y < img.height; y += 1) {
    for (let x = 0; x < img.width; x += 1) img.rgb.copy(rgb, (y * img.width + img.width - 1 - x) * 3, (y * img.width + x) * 3, (y * img.width + x) * 3 + 3);
  }
  return { ...img, rgb };
}

function tint(img, [r, g, b], lift = 0) {
  const k = [r, g, b];
  const rgb = Buffer.alloc(img.rgb.length);
  for (let i = 0; i < rgb.length; i += 1) rgb[i] = Math.max(0, Math.min(255, Math.round(img.rgb[i] * k[i % 3] + lift)));
  return { ...img, rgb };
}

// About a Gaussian blur of `sigma` pixels: three running box means each way, edges repeated.
function blur(img, sigma) {
  const radius = Math.max(1, Math.round(Math.sqrt(sigma * sigma + 1) - 0.5));
  const { width, height } = img;
  const pass = (src, horizontal) => {
    const out = Buffer.alloc(src.length);
    const [lines, length] = horizontal ? [height, width] : [width, height];
    const at = (line, i) => (horizontal ? line * width + i : i * width + line) * 3;
    for (let line = 0; line < lines; line += 1) {
      for (let c = 0; c < 3; c += 1) {
        const value = (i) => src[at(line, Math.min(length - 1, Math.max(0, i))) + c];
        let acc = 0;
        for (let i = -radius; i <= radius; i += 1) acc += value(i);
        for (let i = 0; i < length; i += 1) {
          out[at(line, i) + c] = Math.round(acc / (2 * radius + 1));
          acc += value(i + radius + 1) - value(i - radius);
        }
      }
    }
    return out;
  };
  let rgb = img.rgb;
  for (let k = 0; k < 3; k += 1) rgb = pass(pass(rgb, true), false);
  return { ...img, rgb };
}

const FACE_EVERY = 10;       // a face shot at 4, 14, 24, … of the distinct shots
const NEAR_AT = [4, 12, 22, 32];   // shots followed by two near-duplicates (the first a face)
const BLURRED_AT = [2, 7, 10, 17, 20, 27, 30, 37, 40, 47, 50, 57];   // shots followed by a blurred copy
const MOMENTS = [['09:10', 12], ['10:40', 14], ['12:30', 14], ['14:45', 12], ['17:00', 14], ['19:30', 14]];

/**
 * The shot list of the demo shoot, 80 photos in capture order: `{ name, when, source,
 * framing, tint, kind, of? }` with `kind` "shot", "face", "near" or "blurred" (`of` is the
 * name of the shot a near-duplicate or blurred copy was made from).
 */
export function demoShotList(day = '2026:06:20') {
  const distinct = [];
  let other = 0;
  for (let i = 0; i < 60; i += 1) {
    if (i % FACE_EVERY === 4) {
      distinct.push({ source: 'astronaut.png', framing: FACE_FRAMINGS[Math.floor(i / FACE_EVERY)], tint: TINTS[0], kind: 'face' });
    } else {
      const source = SOURCES[other % SOURCES.length];
      const framing = FRAMINGS[Math.floor(other / SOURCES.length) % FRAMINGS.length];
      distinct.push({ source, framing, tint: TINTS[other % TINTS.length], kind: 'shot' });
      other += 1;
    }
  }
  const list = [];
  distinct.forEach((shot, i) => {
    list.push(shot);
    if (NEAR_AT.includes(i)) list.push({ ...shot, kind: 'near', of: shot, shift: 1 }, { ...shot, kind: 'near', of: shot, lift: 10 });
    if (BLURRED_AT.includes(i)) list.push({ ...shot, kind: 'blurred', of: shot });
  });
  const named = list.map((s, i) => ({ ...s, name: `DEMO_${String(i + 1).padStart(4, '0')}.jpg` }));
  let at = 0;
  for (const [start, count] of MOMENTS) {
    const [h, m] = start.split(':').map(Number);
    for (let k = 0; k < count; k += 1, at += 1) {
      const t = h * 3600 + m * 60 + k * 45;
      const two = (n) => String(n).padStart(2, '0');
      named[at].when = `${day} ${two(Math.floor(t / 3600))}:${two(Math.floor(t / 60) % 60)}:${two(t % 60)}`;
    }
  }
  return named.map(({ of, ...s }) => (of ? { ...s, of: named[list.indexOf(of)].name } : s));
}

function render(shot, picture) {
  let img = crop(picture, shot.framing.crop, shot.shift ?? 0, shot.shift ?? 0);
  if (shot.framing.flip) img = mirror(img);
  img = tint(img, picture.grey ? TINTS[0] : shot.tint, shot.lift ?? 0);
  // The blur is as strong at the analysis size whatever the photo's own size.
  if (shot.kind === 'blurred') img = blur(img, (4 * Math.max(img.width, img.height)) / 512);
  return img;
}

/**
 * Writes the demo shoot into `folder` and answers its shot list with each file's `path`.
 * The first near-duplicate of each group is also compressed harder.
 */
export async function writeDemoShoot(folder) {
  const shots = demoShotList();
  const scratch = mkdtempSync(join(tmpdir(), 'pelgo-album-demo-'));
  try {
    const names = [...new Set(shots.map((s) => s.source))];
    const pictures = new Map(await Promise.all(names.map(async (name) => [name, await load(name, scratch)])));
    const byQuality = new Map();
    for (const shot of shots) {
      const img = render(shot, pictures.get(shot.source));
      const png = join(scratch, shot.name.replace(/\.jpg$/, '.png'));
      writeFileSync(png, rgbPngBytes(img.width, img.height, img.rgb));
      const q = shot.shift ? 60 : 90;
      byQuality.set(q, [...(byQuality.get(q) ?? []), png]);
    }
    await Promise.all([...byQuality].map(([q, pngs]) => run('vipsthumbnail', ['-s', '8000x8000>', '-o', `${scratch}/%s.jpg[Q=${q},strip]`, ...pngs])));
    return shots.map((shot) => {
      const path = join(folder, shot.name);
      writeFileSync(path, withCaptureTime(readFileSync(join(scratch, shot.name)), shot.when));
      return { ...shot, path };
    });
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

/**
 * Puts the shoot's files into a gallery as edited photos, the way a finished upload leaves
 * them: each body stored at a presigned address, then the file records. `rest(method, path,
 * body)` is a JSON request to the service as the studio; `service` is its address.
 */
export async function putShootInGallery({ rest, service, galleryId, shots, status = 'delivered' }) {
  const { files } = await rest('POST', '/__test/gallery-files', {
    galleryId, kind: 'edited', status, files: shots.map((s) => ({ file_name: s.name })),
  });
  await Promise.all(files.map(async (f, i) => {
    const { path } = await rest('POST', '/__test/presign', { method: 'PUT', key: f.storage_key });
    const res = await fetch(`${service}${path}`, { method: 'PUT', headers: { 'content-type': 'image/jpeg' }, body: readFileSync(shots[i].path) });
    if (!res.ok) throw new Error(`storing ${shots[i].name}: ${res.status} ${await res.text()}`);
  }));
  return new Map(files.map((f, i) => [f.id, shots[i]]));
}
