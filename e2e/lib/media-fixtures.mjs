// Real photos and videos for uploads, generated in the test: PNG and uncompressed TIFF written
// here, JPEG (with an EXIF block: camera, serial, capture time) and HEIC through `vips`, a DNG
// (a Bayer mosaic with the DNG tags, as a camera writes it, uncompressed) written here, and
// short MP4 and MOV videos from make_video.c over FFmpeg's libraries.
import { execFile, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, statSync, writeFileSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { crc32, deflateSync } from 'node:zlib';
import { header, ifdBytes, TYPE } from './tiff.mjs';

const run = promisify(execFile);
const here = dirname(fileURLToPath(import.meta.url));

// A picture that differs per seed: two gradients, a tint and a block pattern.
function pixels(width, height, seed) {
  const rgb = Buffer.alloc(width * height * 3);
  const block = 40 + (seed % 7) * 20;
  for (let y = 0, i = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1, i += 3) {
      const mark = ((Math.floor(x / block) + Math.floor(y / block)) % 2) * 40;
      rgb[i] = ((x * 255) / width + seed * 37 + mark) & 255;
      rgb[i + 1] = ((y * 255) / height + mark) & 255;
      rgb[i + 2] = (((x + y) * 255) / (width + height) + seed * 59) & 255;
    }
  }
  return rgb;
}

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const out = Buffer.alloc(body.length + 8);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(crc32(body), body.length + 4);
  return out;
}

export function pngBytes(width, height, seed) {
  return rgbPngBytes(width, height, pixels(width, height, seed));
}

/** A PNG of 8-bit RGB pixels, row after row. */
export function rgbPngBytes(width, height, rgb) {
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y += 1) rgb.copy(rows, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(rows, { level: 1 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const exifDate = (seed) => `2026:06:${String(1 + (seed % 28)).padStart(2, '0')} 14:${String(seed % 60).padStart(2, '0')}:00`;

// An APP1 EXIF segment: make and model in IFD0, serial and capture time ("YYYY:MM:DD HH:MM:SS")
// in the EXIF IFD.
function exifSegment(when) {
  const ifd0 = (exifAt) => [
    [271, TYPE.ASCII, 'Pelgo'],
    [272, TYPE.ASCII, 'E2E Camera'],
    [34665, TYPE.LONG, exifAt],
  ];
  const first = ifdBytes(ifd0(0), 8).length;
  const tiff = Buffer.concat([
    header(),
    ifdBytes(ifd0(8 + first), 8),
    ifdBytes([[36867, TYPE.ASCII, when], [42033, TYPE.ASCII, 'SN-4242']], 8 + first),
  ]);
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const head = Buffer.from([0xff, 0xe1, 0, 0]);
  head.writeUInt16BE(body.length + 2, 2);
  return Buffer.concat([head, body]);
}

/** The JPEG with an EXIF block whose capture time is `when` ("YYYY:MM:DD HH:MM:SS"). */
export const withCaptureTime = (jpeg, when) => Buffer.concat([jpeg.subarray(0, 2), exifSegment(when), jpeg.subarray(2)]);

// A DNG as a camera writes it: one 16-bit RGGB mosaic, uncompressed, with an identity colour matrix.
export function dngBytes(width, height, seed) {
  const rgb = pixels(width, height, seed);
  const mosaic = Buffer.alloc(width * height * 2);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const channel = (y % 2) + (x % 2); // 0 red, 1 green, 2 blue
      mosaic.writeUInt16LE(rgb[(y * width + x) * 3 + channel] * 200, (y * width + x) * 2);
    }
  }
  const entries = (dataAt) => [
    [254, TYPE.LONG, 0], [256, TYPE.LONG, width], [257, TYPE.LONG, height], [258, TYPE.SHORT, 16],
    [259, TYPE.SHORT, 1], [262, TYPE.SHORT, 32803], [271, TYPE.ASCII, 'Pelgo'], [272, TYPE.ASCII, 'Test Mosaic'],
    [273, TYPE.LONG, dataAt], [274, TYPE.SHORT, 1], [277, TYPE.SHORT, 1], [278, TYPE.LONG, height],
    [279, TYPE.LONG, mosaic.length], [284, TYPE.SHORT, 1], [306, TYPE.ASCII, exifDate(seed)],
    [33421, TYPE.SHORT, [2, 2]], [33422, TYPE.BYTE, [0, 1, 1, 2]],
    [50706, TYPE.BYTE, [1, 4, 0, 0]], [50707, TYPE.BYTE, [1, 4, 0, 0]], [50708, TYPE.ASCII, 'Pelgo Test Mosaic'],
    [50717, TYPE.LONG, 65535], [50721, TYPE.SRATIONAL, [[1, 1], [0, 1], [0, 1], [0, 1], [1, 1], [0, 1], [0, 1], [0, 1], [1, 1]]],
    [50728, TYPE.RATIONAL, [[1, 1], [1, 1], [1, 1]]], [50778, TYPE.SHORT, 21],
  ];
  const dataAt = 8 + ifdBytes(entries(0), 8).length;
  return Buffer.concat([header(), ifdBytes(entries(dataAt), 8), mosaic]);
}

// An uncompressed 8-bit RGB TIFF of these pages ({ width, height, rgb }); readers show the first.
function tiffBytes(pages) {
  const entries = (p, dataAt) => [
    [256, TYPE.LONG, p.width], [257, TYPE.LONG, p.height], [258, TYPE.SHORT, [8, 8, 8]], [259, TYPE.SHORT, 1],
    [262, TYPE.SHORT, 2], [273, TYPE.LONG, dataAt], [277, TYPE.SHORT, 3], [278, TYPE.LONG, p.height],
    [279, TYPE.LONG, p.rgb.length], [284, TYPE.SHORT, 1],
  ];
  const ifdLength = ifdBytes(entries(pages[0], 0), 0).length;
  const ifdsEnd = 8 + ifdLength * pages.length;
  const dataAt = pages.map((_, i) => ifdsEnd + pages.slice(0, i).reduce((n, p) => n + p.rgb.length, 0));
  const ifds = pages.map((p, i) => {
    const at = 8 + ifdLength * i;
    return ifdBytes(entries(p, dataAt[i]), at, i + 1 < pages.length ? at + ifdLength : 0);
  });
  return Buffer.concat([header(), ...ifds, ...pages.map((p) => p.rgb)]);
}

/**
 * A layered scan of at least `bytes` bytes: a 2000 x 1500 first page, as every reader shows it,
 * and behind it one full-size page of repeated stripes that makes up the size.
 */
export function writeLargeTiff(path, bytes, seed) {
  const width = 6000;
  const stripe = pixels(width, 64, seed);
  const height = Math.ceil(bytes / (width * 3) / 64) * 64;
  const full = Buffer.alloc(width * 3 * height);
  for (let at = 0; at < full.length; at += stripe.length) stripe.copy(full, at);
  writeFileSync(path, tiffBytes([{ width: 2000, height: 1500, rgb: pixels(2000, 1500, seed) }, { width, height, rgb: full }]));
}

async function viaVips(png, out, saver, args) {
  await run('vips', [saver, png, out, ...args]);
}

// PNGs of one size to JPEG with one vipsthumbnail run (it keeps an image that already fits its
// box as it is), then each given its EXIF block.
async function jpegsWithExif(items, scratch) {
  const bySize = new Map();
  for (const j of items) bySize.set(`${j.width}x${j.height}`, [...(bySize.get(`${j.width}x${j.height}`) ?? []), j]);
  await Promise.all([...bySize].map(async ([size, group]) => {
    const pngs = group.map((j) => {
      const png = join(scratch, `${j.seed}.png`);
      writeFileSync(png, pngBytes(j.width, j.height, j.seed));
      return png;
    });
    await run('vipsthumbnail', ['-s', size, '-o', '%s.jpg[Q=90]', ...pngs]);
    for (const j of group) {
      const jpeg = readFileSync(join(scratch, `${j.seed}.jpg`));
      writeFileSync(j.path, withCaptureTime(jpeg, exifDate(j.seed)));
    }
  }));
}

let videoTool;
function videoMaker() {
  if (videoTool) return videoTool;
  const dir = mkdtempSync(join(tmpdir(), 'pelgo-make-video-'));
  process.on('exit', () => rmSync(dir, { recursive: true, force: true }));
  videoTool = join(dir, 'make_video');
  const flags = spawnSync('pkg-config', ['--cflags', '--libs', 'libavformat', 'libavcodec', 'libavutil'], { encoding: 'utf8' });
  if (flags.status !== 0) throw new Error(`pkg-config for FFmpeg's libraries failed: ${flags.stderr}`);
  const cc = spawnSync('cc', ['-O1', '-o', videoTool, join(here, 'make_video.c'), ...flags.stdout.trim().split(/\s+/)], { encoding: 'utf8' });
  if (cc.status !== 0) throw new Error(`building make_video failed: ${cc.stderr}`);
  return videoTool;
}

/** A short video (MP4 or MOV by the extension): `frames` frames at 25 per second. */
export async function writeVideo(path, { width = 320, height = 240, frames = 50, seed = 0 } = {}) {
  await run(videoMaker(), [path, String(width), String(height), String(frames), String(seed)]);
}

// Sizes in turn: landscape, portrait, square; every seventh above the 2400 px proof width.
function photoSize(i) {
  if (i % 7 === 6) return [2600, 1733];
  return [[1200, 800], [800, 1200], [1000, 1000]][i % 3];
}

/**
 * A folder of `photos` photos (one DNG, one HEIC, every fifth a PNG, the rest JPEG with EXIF)
 * and `videos` videos (MP4 and MOV in turn). Answers the files with name, path, size and kind.
 */
export async function writeShootFolder(folder, { photos, videos }) {
  mkdirSync(folder, { recursive: true });
  const scratch = mkdtempSync(join(tmpdir(), 'pelgo-fixture-'));
  const files = [];
  const jpegs = [];
  const work = [];
  for (let i = 0; i < photos; i += 1) {
    const [width, height] = photoSize(i);
    const n = String(i + 1).padStart(4, '0');
    const ext = i === 0 ? 'dng' : i === 1 ? 'heic' : i % 5 === 0 ? 'png' : 'jpg';
    const path = join(folder, `IMG_${n}.${ext}`);
    files.push({ path, kind: 'photo' });
    if (ext === 'dng') writeFileSync(path, dngBytes(width, height, i));
    else if (ext === 'png') writeFileSync(path, pngBytes(width, height, i));
    else if (ext === 'jpg') jpegs.push({ path, width, height, seed: i });
    else {
      const png = join(scratch, `${i}.png`);
      writeFileSync(png, pngBytes(width, height, i));
      work.push(viaVips(png, path, 'heifsave', ['--Q', '70']));
    }
  }
  work.push(jpegsWithExif(jpegs, scratch));
  for (let i = 0; i < videos; i += 1) {
    const path = join(folder, `CLIP_${String(i + 1).padStart(4, '0')}.${i % 2 ? 'mov' : 'mp4'}`);
    work.push(writeVideo(path, { seed: i }));
    files.push({ path, kind: 'video' });
  }
  await Promise.all(work);
  rmSync(scratch, { recursive: true, force: true });
  return files.map((f) => ({ ...f, name: f.path.slice(folder.length + 1), size: statSync(f.path).size }));
}
