// One Review upload of a folder of photos, with the program killed (SIGKILL) five times on the
// way: while it prepares, while it waits for addresses, in the middle of the transfers, while
// it reports the upload and while it sends renditions. Each time it starts again on the same
// home and carries on by itself; in the end every photo is in the gallery exactly once, with
// its renditions, and the temporary folder is empty. PELGO_TRIAL_SCALE=full runs 300 photos.
// Each moment is held by the service (a hold on the request that comes next), so the test
// finds the program there however fast or slow the machine is.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor } from '../lib/desktop.mjs';
import { Hold } from '../lib/holds.mjs';
import { UploadStudio, makePhotos } from '../lib/upload-studio.mjs';

const full = process.env.PELGO_TRIAL_SCALE === 'full';
const PHOTOS = full ? 300 : 40;
// Transfers that pass before the rest are held in the middle of the upload.
const SENT_BEFORE_HOLD = PHOTOS / 4;
const MINUTE = 60_000;
let studio, photos;

before(async () => {
  [studio, photos] = await Promise.all([UploadStudio.start(), makePhotos(PHOTOS)]);
  await studio.startProgram();
});

after(async () => {
  await studio?.stop();
});

const entries = () => (studio.stored('upload_queue')?.files ?? []).filter((e) => !e.isProof);
const completed = () => entries().filter((e) => e.status === 'completed').length;
const hold = (name, rule) => Hold.open((method, path, body) => studio.service.json(method, path, body), name, rule);
const dialogs = () => studio.desktop.exec('return document.querySelectorAll("[role=dialog]").length;');

test(`a ${PHOTOS}-photo upload killed at five moments ends with every photo in the gallery once`, { timeout: full ? 60 * MINUTE : 5 * MINUTE }, async () => {
  const seen = [];
  // Waits until the program is at the moment `name`: `current` holds its next request (unless
  // `atOnce`, for a moment reached before that request goes out) and the store shows `state`.
  // Kills the program there and notes what the store showed; opens the hold of the next moment
  // while the program is down, since a restarted program may reach it before the test could
  // act; lets the held requests go to the program that is gone, as after a real crash; and
  // starts the program again. Resolves to the next moment's hold.
  const killAt = async (name, current, { state, atOnce = false, next }) => {
    if (!atOnce) await current.reached(name, 2 * MINUTE);
    await waitFor(state, name, 2 * MINUTE);
    // It resumed without asking anything.
    if (seen.length > 0) assert.equal(await dialogs(), 0, `a dialog after the kill ${seen.at(-1).moment}`);
    await studio.desktop.kill();
    seen.push({ moment: name, queued: entries().length, completed: completed(), temp: studio.tempFiles().length,
      pickStored: studio.stored('upload_pending_pick') != null, sessionStored: studio.stored('upload_session_params') != null });
    const following = await next?.();
    await current.release();
    await studio.startProgram();
    return following;
  };
  const presign = { method: 'POST', path: '/uploads/presign' };

  // No file gets its address before the first kill, however quickly the copies are made.
  let current = await hold('preparing', presign);
  await studio.openGallery();
  await studio.dropAs(photos.folder, 'Review');

  current = await killAt('while preparing', current, {
    atOnce: true,
    state: () => studio.tempFiles().length >= 5 && entries().length === 0,
    next: () => hold('addresses', presign),
  });
  assert.ok(seen[0].pickStored, 'the pick is stored before its files have entries');

  // After the restart the copies are made again; the first request for addresses is held.
  current = await killAt('while asking for addresses', current, {
    state: () => studio.tempFiles().length >= Math.min(PHOTOS, 50) && entries().length === 0,
    next: () => hold('transfers', { method: 'PUT', path: '/storage/', skip: SENT_BEFORE_HOLD }),
  });

  // The first transfers end; the rest are held.
  current = await killAt('in the middle of the transfers', current, {
    state: () => completed() > 0 && completed() < entries().length,
    next: () => hold('report', { method: 'POST', path: '/uploads/complete' }),
  });

  // The other transfers end; the report of the finished upload, going out after the last, is held.
  current = await killAt('while reporting the upload', current, {
    state: () => entries().length === PHOTOS && completed() === PHOTOS && studio.stored('upload_session_params') != null,
    // Every photo is stored by now: what is sent to the storage next is renditions.
    next: () => hold('renditions', { method: 'PUT', path: '/storage/' }),
  });

  await killAt('while sending renditions', current, { state: () => studio.tempFiles().some((f) => f.includes('_r-')) });

  await waitFor(() => studio.uploadEnded(PHOTOS), 'the upload to end', full ? 30 * MINUTE : 2 * MINUTE);
  assert.equal(await dialogs(), 0, 'a dialog after the kill while sending renditions');
  await studio.desktop.screenshot('upload-kills-done');

  const records = await studio.galleryFiles('files');
  assert.deepEqual(records.map((r) => r.file_name).sort(), [...photos.names].sort());
  assert.equal(new Set(records.map((r) => r.storage_key)).size, PHOTOS, 'one stored object per photo');
  assert.deepEqual(records.filter((r) => r.renditions_version !== 1).map((r) => r.file_name), [], 'photos without renditions');
  assert.deepEqual(studio.tempFiles(), []);
  console.log(`upload kill trial: ${JSON.stringify({ photos: PHOTOS, kills: seen })}`);
});
