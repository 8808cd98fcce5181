// Photos dropped on a gallery as Delivery while the storage misbehaves: a tenth of the PUTs
// lose their connection mid-body, one in fifty is answered 500, every address expires soon
// after it is issued and some PUTs stall past that. Every photo still ends in the gallery
// once, byte for byte the file that was picked, and nothing is left failed or in the
// temporary folder. PELGO_TRIAL_SCALE=full runs 500 photos with 20-second addresses.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { waitFor } from '../lib/desktop.mjs';
import { UploadStudio, makePhotos, sha256 } from '../lib/upload-studio.mjs';

const full = process.env.PELGO_TRIAL_SCALE === 'full';
const PHOTOS = full ? 500 : 60;
// Short enough at CI size that addresses expire between the refresh and a stalled PUT.
const ADDRESS_SECONDS = full ? 20 : 2;
let studio, photos;

before(async () => {
  [studio, photos] = await Promise.all([UploadStudio.start(), makePhotos(PHOTOS)]);
  await studio.startProgram();
});

after(async () => {
  await studio?.stop();
});

test(`${PHOTOS} photos arrive whole and once through dropped, refused and expired transfers`, { timeout: full ? 3_600_000 : 300_000 }, async () => {
  const control = (path, body) => studio.service.json('POST', path, body);
  await control('/__test/upload-settings', { addressSeconds: ADDRESS_SECONDS });
  await control('/__test/faults', { method: 'PUT', path: '/storage/', dropRequestAfterBytes: 16384, rate: 0.1 });
  await control('/__test/faults', { method: 'PUT', path: '/storage/', status: 500, rate: 0.02 });
  await control('/__test/faults', { method: 'PUT', path: '/storage/', stallMs: ADDRESS_SECONDS * 1000 + 1500, rate: full ? 0.01 : 0.05 });

  await studio.openGallery();
  await studio.dropAs(photos.folder, 'Delivery');

  // Three attempts per file is the program's rule; a file that met a fault three times waits
  // for the user's Retry All, as the panel offers.
  let retries = 0;
  await waitFor(async () => {
    if (studio.uploadEnded(PHOTOS)) return true;
    const files = studio.stored('upload_queue')?.files ?? [];
    if (files.some((e) => e.status === 'failed') && !files.some((e) => e.status === 'queued' || e.status === 'uploading')) {
      const clicked = await studio.desktop.exec(`const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === 'Retry All' && !x.disabled);
        if (!b) return false; b.click(); return true;`);
      if (clicked) retries += 1;
    }
    return false;
  }, 'every photo to be sent and the upload to end', full ? 3_000_000 : 240_000);
  await studio.desktop.screenshot('upload-faults-done');

  const records = await studio.galleryFiles('edited_files');
  assert.deepEqual(records.map((r) => r.file_name).sort(), [...photos.names].sort());
  assert.equal(new Set(records.map((r) => r.storage_key)).size, PHOTOS, 'one stored object per photo');
  const different = [];
  for (const r of records) {
    const original = sha256(readFileSync(join(photos.folder, r.file_name)));
    if (sha256(await studio.objectBytes(r.storage_key)) !== original) different.push(r.file_name);
  }
  assert.deepEqual(different, [], 'stored objects that differ from the picked file');
  const entries = studio.stored('upload_queue').files;
  assert.deepEqual(entries.filter((e) => e.status !== 'completed').map((e) => e.name), []);
  assert.deepEqual(studio.tempFiles(), []);

  const counted = {
    photos: PHOTOS,
    puts: studio.logLines('[upload_file] file_path=').length,
    broken: studio.logLines('[upload_file] Request ERROR').length + studio.logLines('HTTP 503').length,
    refused500: studio.logLines('HTTP 500').length,
    expired403: studio.logLines('HTTP 403').length,
    attemptsCounted: entries.reduce((n, e) => n + e.attempts, 0),
    retryAll: retries,
  };
  console.log(`upload faults trial: ${JSON.stringify(counted)}`);
  assert.ok(counted.broken > 0 && counted.refused500 > 0 && counted.expired403 > 0, `every fault happened: ${JSON.stringify(counted)}`);
});
