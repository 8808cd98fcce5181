// The upload road in the real program on its embedded service, driven as a person would: a
// folder of generated photos (JPEG with EXIF, PNG, a DNG, a HEIC) and videos dropped on an open
// gallery, chosen as Review and confirmed. The photos arrive as proofs with renditions and
// metadata, the videos as finals after them, shown as one upload, and nothing is left in the
// temporary folder. A cancel while the upload is still preparing aborts every multipart session
// and leaves no temporary file. PELGO_TRIAL_SCALE multiplies the number of photos.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { waitFor } from '../lib/desktop.mjs';
import { Hold } from '../lib/holds.mjs';
import { serviceRequest, startSignedIn, stopProgram } from '../lib/signed-in.mjs';
import { writeLargeTiff, writeShootFolder } from '../lib/media-fixtures.mjs';

const scale = Math.max(1, Number(process.env.PELGO_TRIAL_SCALE ?? 1));
const PHOTOS = 60 * scale;
const VIDEOS = 2;
const MULTIPART_BYTES = 104_857_600;
const person = { name: 'Dayo Ilori', email: 'dayo@lumen.test', studioName: 'Ilori Studio' };
const home = mkdtempSync(join(tmpdir(), 'pelgo-e2e-uploads-'));
// The program's temporary folder, where its upload copies live.
const programTmp = join(home, 'tmp');
const uploadTemps = join(programTmp, 'pelgo_uploads');
const env = { MESA_SHADER_CACHE_DISABLE: 'true', TMPDIR: programTmp };
const shootFolder = join(home, 'shoot');
const scans = Array.from({ length: 2 * scale }, (_, i) => `SCAN_${i + 1}.tif`);
let desktop, service, token, bookingId, shoot;

const rest = (method, path, body) => serviceRequest(service, token, method, path, body);

// Whether the service holds an object under this key, asked through an address it signs.
async function stored(key) {
  const { url } = await rest('POST', '/__test/presign', { method: 'GET', key });
  const res = await fetch(url);
  await res.arrayBuffer();
  return res.status === 200 ? res : null;
}

const text = (selector) =>
  desktop.exec('const el = document.querySelector(arguments[0]); return el ? el.textContent : null;', [selector]);
const exists = (selector) => desktop.exec('return !!document.querySelector(arguments[0]);', [selector]);
const clickButton = (label, scope = 'body') =>
  desktop.exec(`const root = document.querySelector(arguments[1]);
    const b = root && [...root.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0] && !x.disabled);
    if (!b) return false; b.click(); return true;`, [label, scope]);
const press = (key) =>
  desktop.exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true, bubbles: true })); return true;`, [key]);
const dialogTitled = (title) =>
  desktop.exec(`return [...document.querySelectorAll('[role=dialog]')].some((d) => d.textContent.includes(arguments[0]));`, [title]);

const filesIn = (dir) => (existsSync(dir) ? readdirSync(dir) : []);


before(async () => {
  mkdirSync(programTmp, { recursive: true });
  // Written before any request: this blocking work would otherwise outlast a kept-alive connection.
  for (const [i, name] of scans.entries()) writeLargeTiff(join(home, name), MULTIPART_BYTES, i);
  const making = writeShootFolder(shootFolder, { photos: PHOTOS, videos: VIDEOS });
  ({ desktop, service, token } = await startSignedIn({ home, person, env, studioLocation: 'Ibadan' }));
  const { client } = await rest('POST', '/clients', { name: 'Funmi Ojo', email: 'funmi@example.com' });
  ({ booking: { id: bookingId } } = await rest('POST', '/bookings', { title: 'Ojo wedding', clientId: client.id, eventDate: '2026-10-03' }));
  shoot = await making;
});

after(async () => {
  if (desktop) await stopProgram(desktop, service);
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
});

// A new collection of the booking, opened from the galleries list.
async function openNewGallery(title) {
  const { event } = await rest('POST', `/bookings/${bookingId}/events`, { title });
  await press('1');
  await waitFor(async () => {
    if (await desktop.exec(`const chip = [...document.querySelectorAll('.collection-chip')].find((c) => c.textContent.includes(arguments[0]));
      if (!chip) return false; chip.click(); return true;`, [title])) return true;
    await press('1');
    return false;
  }, `the collection "${title}" in the list`, 30000);
  await waitFor(async () => (await text('.gallery-title h1')) === title, `the collection "${title}" to open`);
  return event.id ?? event._id;
}

// Drops these paths on the gallery's drop zone, then answers the type dialog with Review and
// confirms; answers the texts the two dialogs showed.
async function dropAsReview(paths) {
  const at = await desktop.exec(`const r = document.querySelector('[data-testid=upload-drop-zone]').getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`);
  await desktop.dropPaths('main', paths, at);
  await waitFor(() => dialogTitled('Where should these go?'), 'the type dialog', 20000);
  const typeDialog = await text('[role=dialog]');
  assert.equal(await desktop.exec(`const c = document.querySelector('[role=dialog] [role=radio][aria-checked=true]');
    return c && c.querySelector('strong').textContent;`), 'Review');
  assert.ok(await clickButton('Continue', '[role=dialog]'));
  await waitFor(() => dialogTitled('Confirm Upload'), 'the confirmation');
  const confirmation = await text('[role=dialog]');
  assert.ok(await clickButton('Upload', '[role=dialog]'));
  return { typeDialog, confirmation };
}

test('a dropped folder of photos and videos chosen as Review arrives whole, videos as finals after the photos', async () => {
  const galleryId = await openNewGallery('Reception');
  // Videos over this size go by tus, whose chunks report progress; photos' PUTs report none,
  // so the first progress event is the first video's: what the service held then.
  await desktop.exec(`const [url, token] = arguments;
    window.__firstVideo = null;
    window.__PELGO__.listen('upload-progress', (p) => {
      if (window.__firstVideo) return;
      window.__firstVideo = { fileId: p.file_id };
      fetch(url, { headers: { authorization: 'Bearer ' + token } }).then((r) => r.json()).then((g) => {
        window.__firstVideo.photosWithRenditions = g.files.filter((f) => f.renditions_version === 1).length;
        window.__firstVideo.finals = g.edited_files.length;
      }, (e) => { window.__firstVideo.finals = String(e); });
    });
    return true;`, [`${service}/selections/${galleryId}`, token]);
  await rest('POST', '/__test/upload-settings', { tusThresholdBytes: 64 * 1024 });

  const { typeDialog, confirmation } = await dropAsReview([shootFolder]);
  assert.match(typeDialog, /Videos in this batch go out as finals\./);
  assert.match(confirmation, new RegExp(`Upload ${PHOTOS + VIDEOS} files totalling [\\d.]+ MB\\?`));

  // One upload to the user, from the photos through the videos: a panel until the summary.
  const shownStates = new Set();
  let progressShot = false;
  await waitFor(async () => {
    const { shown, counts } = await desktop.exec(`const counts = document.querySelector('[aria-label="Upload progress"] .upload-panel-head .muted');
      return { counts: counts && counts.textContent, shown: document.querySelector('[aria-label="Upload complete"]') ? 'summary'
        : document.querySelector('[aria-label="Upload progress"], [aria-label="Preparing upload"]') ? 'panel' : 'nothing' };`);
    if (shown !== 'nothing' || shownStates.size > 0) shownStates.add(shown);
    if (!progressShot && /^[1-9]\d* of \d+ files/.test(counts ?? '')) {
      await desktop.screenshot('ui-upload-progress');
      progressShot = true;
    }
    return shown === 'summary';
  }, 'the summary', 180000 * scale);
  assert.deepEqual([...shownStates].sort(), ['panel', 'summary'], 'the panel went away before the summary');
  assert.ok(progressShot);
  // The open gallery shows what joined it, without a reload: its collection counts the photos.
  await waitFor(async () => (await text('.gallery-aside'))?.includes(`${PHOTOS} photos`), 'the photos in the open gallery');
  await desktop.screenshot('ui-upload-summary');
  const summary = await text('[aria-label="Upload complete"]');
  assert.match(summary, new RegExp(`Review · ${PHOTOS} photos · ${VIDEOS} videos`));
  assert.match(summary, /Ready for Funmi Ojo/);

  const gallery = await rest('GET', `/selections/${galleryId}`);
  const photos = shoot.filter((f) => f.kind === 'photo');
  const videos = shoot.filter((f) => f.kind === 'video');
  assert.deepEqual(gallery.files.map((f) => f.file_name).sort(), photos.map((f) => f.name).sort());
  assert.deepEqual(gallery.edited_files.map((f) => f.file_name).sort(), videos.map((f) => f.name).sort());
  for (const f of gallery.files) {
    assert.equal(f.renditions_version, 1, f.file_name);
    // The metadata reader takes no RAW format, so a DNG's record carries no size.
    if (!f.file_name.endsWith('.dng')) assert.ok(f.width > 0 && f.height > 0, `${f.file_name} has its size`);
    if (f.file_name.endsWith('.jpg')) assert.match(f.captured_at ?? '', /^2026-06-/, `${f.file_name} has its capture time`);
    // What went up is the 2400 px proof, whatever the original's format.
    const proof = await stored(f.storage_key);
    assert.ok(proof, `${f.file_name} is stored`);
    for (const name of ['display', 'locked_display', 'thumb', 'locked_thumb']) {
      const rendition = await stored(`${f.storage_key}.r-${name}.jpg`);
      assert.ok(rendition, `${f.file_name} has its ${name} rendition`);
    }
  }
  for (const name of ['IMG_0001.dng', 'IMG_0002.heic', 'IMG_0006.png']) {
    const key = gallery.files.find((f) => f.file_name === name).storage_key;
    const { url } = await rest('POST', '/__test/presign', { method: 'GET', key });
    const bytes = Buffer.from(await (await fetch(url)).arrayBuffer());
    assert.deepEqual([...bytes.subarray(0, 3)], [0xff, 0xd8, 0xff], `${name} went up as a JPEG proof`);
  }
  for (const v of gallery.edited_files) {
    assert.equal(v.media_type, 'video', v.file_name);
    assert.ok(v.stream_uid, `${v.file_name} has its video`);
  }
  const first = await waitFor(() => desktop.exec('return window.__firstVideo && "finals" in window.__firstVideo ? window.__firstVideo : null;'),
    'the snapshot at the first video');
  assert.deepEqual({ photosWithRenditions: first.photosWithRenditions, finals: first.finals }, { photosWithRenditions: PHOTOS, finals: 0 },
    'the videos were sent after the photos had ended');
  assert.deepEqual(filesIn(uploadTemps), []);
  assert.equal((await desktop.invoke('shell:store.get', { key: 'upload_session_params' })).value, null);
  console.log(`mixed Review pick: ${gallery.files.length} photos with renditions as Review, ${gallery.edited_files.length} videos as Delivery; `
    + `${filesIn(uploadTemps).length} temporary files left`);
  assert.ok(await clickButton('×', '[aria-label="Upload complete"]'));
  await rest('POST', '/__test/upload-settings', { tusThresholdBytes: MULTIPART_BYTES });
});

test('a cancel while the upload is preparing aborts every multipart session and leaves no temporary file', async () => {
  const galleryId = await openNewGallery('Cancelled set');
  const folder = join(home, 'cancel');
  mkdirSync(folder);
  for (const f of shoot.filter((x) => x.kind === 'photo')) copyFileSync(f.path, join(folder, f.name));
  for (const name of scans) copyFileSync(join(home, name), join(folder, name));
  const multipartFolder = join(home, 'data', 'com.pelgo.desktop', 'service', 'multipart');
  // Small parts, each held for a while, keep every multipart session open until the cancel;
  // address requests held until then keep the photos' runs in preparation meanwhile.
  await rest('POST', '/__test/upload-settings', { partSizeBytes: 256 * 1024 });
  await rest('POST', '/__test/faults', { method: 'PUT', path: '/multipart-parts/', stallMs: 1500, rate: 1 });
  const addresses = await Hold.open(rest, 'addresses', { method: 'POST', path: '/uploads/presign' });
  const seen = new Set();
  let watching = true;
  const watch = (async () => {
    while (watching) {
      for (const id of filesIn(multipartFolder)) seen.add(id);
      await sleep(50);
    }
  })();
  try {
    await dropAsReview([folder]);
    const status = await waitFor(async () => {
      const state = await desktop.exec(`const panel = document.querySelector('[aria-label="Upload progress"]');
        const status = panel && panel.querySelector('[role=status]');
        return status ? status.textContent : null;`);
      return state && /Preparing/.test(state) && seen.size > 0 ? state : null;
    }, 'a multipart session while the photos are still preparing', 120000 * scale);
    const queued = (await desktop.invoke('shell:store.get', { key: 'upload_queue' })).value?.files ?? [];
    const keys = queued.filter((e) => e.uploadMethod === 'multipart').map((e) => e.storageKey);
    for (const e of queued) if (e.uploadMethod === 'multipart') seen.add(e.id);
    assert.ok(await clickButton('Cancel', '[aria-label="Upload progress"]'));
    await addresses.release();

    await waitFor(async () => !(await exists('[aria-label="Upload progress"]')), 'the panel to close');
    // Work already running when the cancel came (preparations, a stalled part) ends on its own.
    await waitFor(() => filesIn(multipartFolder).length === 0 && filesIn(uploadTemps).length === 0,
      'the multipart sessions and temporary files to go', 30000);
    await sleep(3000);
    const left = filesIn(multipartFolder);
    const temps = filesIn(uploadTemps);
    assert.deepEqual(left, [], 'multipart sessions left on the service');
    assert.deepEqual(temps, [], 'temporary files left');
    for (const key of keys) assert.equal(await stored(key), null, `${key} was never completed`);
    assert.deepEqual((await rest('GET', `/selections/${galleryId}`)).files, []);
    assert.equal((await desktop.invoke('shell:store.get', { key: 'upload_session_params' })).value, null);
    console.log(`cancel during preparation ("${status}"): ${seen.size} multipart sessions started, `
      + `${seen.size - left.length} aborted, ${left.length} left on the service, ${temps.length} temporary files left`);
  } finally {
    watching = false;
    await watch;
    await rest('DELETE', '/__test/faults');
    await rest('POST', '/__test/upload-settings', { partSizeBytes: MULTIPART_BYTES });
  }
});
