// One Review upload of a folder of photos, with the program killed (SIGKILL) five times on the
// way: while it prepares, while it waits for addresses, in the middle of the transfers, while
// it reports the upload and while it sends renditions. Each time it starts again on the same
// home and carries on by itself; in the end every photo is in the gallery exactly once, with
// its renditions, and the temporary folder is empty. PELGO_TRIAL_SCALE=full runs 300 photos.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { waitFor } from '../lib/desktop.mjs';
import { UploadStudio, makePhotos } from '../lib/upload-studio.mjs';

const full = process.env.PELGO_TRIAL_SCALE === 'full';
const PHOTOS = full ? 300 : 40;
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
const control = (path, body) => studio.service.json('POST', path, body);

test(`a ${PHOTOS}-photo upload killed at five moments ends with every photo in the gallery once`, { timeout: full ? 60 * MINUTE : 5 * MINUTE }, async () => {
  const seen = [];
  // Kills the program once `moment` holds, notes what the store showed, and starts it again.
  // `beforeRestart` sets up the next moment while the program is down: a restarted program may
  // reach it before the test could act.
  const killWhen = async (name, moment, { beforeRestart } = {}) => {
    await waitFor(moment, name, 2 * MINUTE);
    await studio.desktop.kill();
    seen.push({ moment: name, queued: entries().length, completed: completed(), temp: studio.tempFiles().length,
      pickStored: studio.stored('upload_pending_pick') != null, sessionStored: studio.stored('upload_session_params') != null });
    await beforeRestart?.();
    await studio.startProgram();
    // It resumes without asking anything.
    await sleep(1500);
    assert.equal(await studio.desktop.exec('return document.querySelectorAll("[role=dialog]").length;'), 0, `a dialog after the kill ${name}`);
  };

  // Every PUT takes a moment, so that transfers and renditions are under way long enough to be hit.
  await control('/__test/faults', { method: 'PUT', path: '/storage/', stallMs: 150, rate: 1 });
  await studio.openGallery();
  await studio.dropAs(photos.folder, 'Review');

  // After the restart the first addresses are asked for once the first run of photos is ready;
  // that request hangs.
  await killWhen('while preparing', () => studio.tempFiles().length >= 5 && entries().length === 0, {
    beforeRestart: () => control('/__test/faults', { method: 'POST', path: '/uploads/presign', stallMs: 6000, times: 1 }),
  });
  assert.ok(seen[0].pickStored, 'the pick is stored before its files have entries');

  await killWhen('while asking for addresses', async () => {
    if (studio.tempFiles().length < Math.min(PHOTOS, 50) || entries().length > 0) return false;
    await sleep(1000);
    return entries().length === 0;
  });

  // The report of the finished upload goes out as soon as the last transfer ends; it hangs.
  await killWhen('in the middle of the transfers', () => completed() > 0 && completed() < entries().length && entries().length > 0, {
    beforeRestart: () => control('/__test/faults', { method: 'POST', path: '/uploads/complete', stallMs: 8000, times: 1 }),
  });

  await killWhen('while reporting the upload', async () => {
    if (entries().length !== PHOTOS || completed() !== PHOTOS) return false;
    await sleep(1000);
    return studio.stored('upload_session_params') != null;
  });

  await killWhen('while sending renditions', () => studio.tempFiles().some((f) => f.includes('_r-')));

  await waitFor(() => studio.uploadEnded(PHOTOS), 'the upload to end', full ? 30 * MINUTE : 2 * MINUTE);
  await studio.desktop.screenshot('upload-kills-done');

  const records = await studio.galleryFiles('files');
  assert.deepEqual(records.map((r) => r.file_name).sort(), [...photos.names].sort());
  assert.equal(new Set(records.map((r) => r.storage_key)).size, PHOTOS, 'one stored object per photo');
  assert.deepEqual(records.filter((r) => r.renditions_version !== 1).map((r) => r.file_name), [], 'photos without renditions');
  assert.deepEqual(studio.tempFiles(), []);
  console.log(`upload kill trial: ${JSON.stringify({ photos: PHOTOS, kills: seen })}`);
});
