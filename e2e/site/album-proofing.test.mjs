// A published photobook on the client site in the system Chromium: the album is laid out by
// the service from generated photos, published through the REST rows, and the client
// comments on a spread and on one photo, then approves; the studio reads all of it through
// "/proofing". Screenshots go to e2e/out/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { pageShot, startStudioSite, stopStudioSite } from '../lib/studio-site.mjs';

let service, browser, studio;


async function until(what, read, done) {
  for (let i = 0; i < 600; i += 1) {
    const value = await read();
    if (done(value)) return value;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

before(async () => ({ service, browser, studio } = await startStudioSite()));
after(() => stopStudioSite({ service, browser }));

test('the client comments on a spread and a photo, approves, and the studio sees it in proofing', async () => {
  const { bookingId, eventId } = await service.json('POST', '/bookings/standalone-collection', { title: 'Hopper wedding' }, studio);
  await service.json('POST', '/__test/gallery-files', { galleryId: eventId, kind: 'edited', photos: 6 });
  const { album_id: albumId } = await service.json('POST', `/bookings/${bookingId}/albums`, {
    sourceEventIds: [eventId], albumSize: { preset: '10x10', width_in: 10, height_in: 10 }, maxPages: 6,
  }, studio);
  const albumPath = `/bookings/${bookingId}/albums/${albumId}`;
  await service.json('POST', `${albumPath}/analyze`, { reanalyze: false }, studio);
  await until('analysis', () => service.json('GET', `${albumPath}/analysis-status?file_type=edited`, undefined, studio), (s) => s.complete);
  const { photos } = await service.json('GET', `${albumPath}/photos?file_type=edited`, undefined, studio);
  const { job_id: jobId } = await service.json('POST', `${albumPath}/generate`, {
    selected_photo_ids: photos.map((p) => p.photo_id), max_pages: 6,
    album_size: { preset: '10x10', width_in: 10, height_in: 10, orientation: 'square' },
    options: { prefer_spreads: true, include_cover: true, style: 'classic' }, wait_for_analysis: false, async: true,
  }, studio);
  const job = await until('layout', () => service.json('GET', `${albumPath}/generate/jobs/${jobId}`, undefined, studio),
    (j) => j.status === 'completed' || j.status === 'failed');
  assert.equal(job.status, 'completed', job.error);
  const { share_url: shareUrl, revision } = await service.json('POST', `${albumPath}/publish`, {}, studio);
  const firstSpread = job.album.spreads[0];

  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const dialogs = [];
  page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
  await page.goto(shareUrl);
  await page.locator('#approval', { hasText: 'Waiting for your approval' }).waitFor();
  await page.locator('.item[data-index="-1"] img').first().evaluate((img) => img.decode());
  await pageShot(page, 'site-album-proofing');

  // A comment on the first spread: the first one asks who is reviewing.
  const spread = page.locator('.item[data-index="0"]');
  await spread.scrollIntoViewIfNeeded();
  await spread.getByRole('button', { name: 'Comment', exact: true }).click();
  await page.locator('#name-input').fill('Grace Hopper');
  await page.locator('#name-dialog button.primary').click();
  assert.equal(await page.locator('#comment-dialog [data-about]').textContent(), 'Pages 2–3');
  await page.locator('#comment-input').fill('Could the first page be warmer?');
  await page.locator('#comment-dialog button.primary').click();
  await spread.locator('.notes li', { hasText: 'Could the first page be warmer?' }).waitFor();

  // A comment on one photo of that spread, by clicking it.
  const frame = spread.locator('button.frame').first();
  const photoId = await frame.getAttribute('data-photo');
  await frame.click();
  assert.match(await page.locator('#comment-dialog [data-about]').textContent(), /^This photo on Pages 2–3$/);
  await page.locator('#comment-input').fill('<b>Crop</b> tighter');
  await page.locator('#comment-dialog button.primary').click();
  await spread.locator('.notes li', { hasText: '<b>Crop</b> tighter' }).waitFor();
  await pageShot(page, 'site-album-commented');

  await page.getByRole('button', { name: 'Approve album' }).click();
  await page.locator('#approval', { hasText: 'You approved this album' }).waitFor();
  await page.locator('#toast', { hasText: 'approved' }).waitFor();
  await pageShot(page, 'site-album-approved');

  const proofing = await service.json('GET', `${albumPath}/proofing`, undefined, studio);
  assert.equal(proofing.published, true);
  assert.equal(proofing.revision, revision);
  assert.equal(proofing.approval.status, 'approved');
  assert.equal(proofing.approval.author_name, 'Grace Hopper');
  assert.equal(proofing.comments.length, 2);
  const [onSpread, onPhoto] = proofing.comments;
  assert.deepEqual(
    [onSpread.spread_index, onSpread.spread_key, onSpread.text, onSpread.author_name, onSpread.status, onSpread.photo_id],
    [0, firstSpread.key, 'Could the first page be warmer?', 'Grace Hopper', 'open', undefined]);
  assert.equal(onPhoto.photo_id, photoId);
  assert.equal(onPhoto.text, '<b>Crop</b> tighter');

  // After a reload the comments are on the page, as text.
  await page.reload();
  await page.locator('.item[data-index="0"] .notes li').nth(1).waitFor();
  assert.equal(await page.locator('.notes b', { hasText: 'Crop' }).count(), 0);
  assert.deepEqual(dialogs, []);
  await page.close();
});
