// The client gallery site in the system Chromium: the studio's design applied, picking three
// photos and submitting, the download PIN refused and accepted, a hostile gallery name shown
// as text, and the unpublished state. Screenshots go to e2e/out/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageShot, startStudioSite, stopStudioSite } from '../lib/studio-site.mjs';

let service, browser, studio;


// A published collection of a booking with `photos` generated proofs.
async function collection({ title, bookingTitle = 'Hopper wedding', photos = 6, design }) {
  const { client } = await service.json('POST', '/clients', { name: 'Grace Hopper', email: 'grace@example.com' }, studio);
  const { booking } = await service.json(
    'POST', '/bookings', { title: bookingTitle, clientId: client.id, eventDate: '2026-06-20' }, studio);
  const { event } = await service.json('POST', `/bookings/${booking.id}/events`, { title }, studio);
  const galleryId = event.id ?? event._id;
  await service.json('POST', '/__test/gallery-files', { galleryId, photos });
  if (design) await service.json('PATCH', `/selections/${galleryId}/design`, design, studio);
  await service.json('POST', `/bookings/${booking.id}/publish`, {}, studio);
  return { bookingId: booking.id, code: booking.booking_code, galleryId };
}

before(async () => ({ service, browser, studio } = await startStudioSite()));
after(() => stopStudioSite({ service, browser }));

test('the client picks three photos with the studio design, then downloads finals behind the PIN', async () => {
  const g = await collection({
    title: 'Ceremony',
    design: { color_theme: 'beachside-escape', cover_template: 'label', font: 'modern', roundness: 'extra', spacing: 'spacious' },
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const page = await context.newPage();
  const dialogs = [];
  page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
  await page.goto(`${service.url}/b/${g.code}`);

  // The design: theme colours, cover template, rounded tiles, the title size for 8 characters.
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(243, 231, 211)');
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).color), 'rgb(11, 37, 69)');
  assert.ok(await page.locator('section.cover.cover-label').isVisible());
  assert.equal(await page.locator('.cover h1').evaluate((h) => getComputedStyle(h).fontSize), '60px');
  assert.equal(await page.locator('.tile .frame').first().evaluate((f) => getComputedStyle(f).borderTopLeftRadius), '16px');
  await page.locator('.tile img').first().evaluate((img) => img.decode());
  assert.ok(await page.locator('.tile img').first().evaluate((img) => img.naturalWidth > 0), 'photos load through the image host');
  await pageShot(page, 'site-gallery-design');

  // Picking three: the first pick asks who is picking.
  const pickButtons = page.locator('.tile [data-pick]');
  await pickButtons.nth(0).click();
  await page.locator('#email-input').fill('grace@example.com');
  await page.locator('#email-dialog button.primary').click();
  await page.locator('.tile.picked').first().waitFor();
  await pickButtons.nth(2).click();
  await pickButtons.nth(4).click();
  await page.locator('#pick-count', { hasText: '3 selected' }).waitFor();
  await page.locator('#submit-selection').click();
  await page.locator('#toast', { hasText: 'Selection of 3 sent to the studio' }).waitFor();
  await pageShot(page, 'site-gallery-picked');
  const detail = await service.json('GET', `/selections/${g.galleryId}`, undefined, studio);
  assert.equal(detail.selected_count, 3);
  assert.equal(detail.selection_status, 'ready');

  // Finals behind the PIN: a wrong one is refused, the right one starts the download.
  await service.json('POST', '/__test/gallery-files', { galleryId: g.galleryId, kind: 'edited', photos: 2, status: 'delivered' });
  const { downloadPin: pin } = await service.json(
    'PATCH', `/bookings/${g.bookingId}/gallery-settings`, { requireDownloadPin: true }, studio);
  await page.reload();
  await page.getByRole('button', { name: 'Download all (2)' }).click();
  await page.locator('#pin-input').fill(pin === '0000' ? '1111' : '0000');
  await page.locator('#pin-dialog button.primary').click();
  await page.locator('#pin-dialog .error', { hasText: 'That PIN is not right (4 attempts left)' }).waitFor();
  await pageShot(page, 'site-gallery-wrong-pin');
  await page.locator('#pin-input').fill(pin);
  const download = page.waitForEvent('download');
  await page.locator('#pin-dialog button.primary').click();
  assert.match((await download).suggestedFilename(), /^FINAL_000[12]\.jpg$/);
  const activity = (await service.json('GET', `/selections/${g.galleryId}`, undefined, studio)).download_activity;
  assert.equal(activity[0].email, 'grace@example.com');
  assert.deepEqual(dialogs, []);
  await context.close();
});

test('a hostile gallery name shows as text and an unpublished gallery says so', async () => {
  const hostile = '<img src=x onerror=alert(1)>';
  const g = await collection({ title: hostile, bookingTitle: 'Portraits', photos: 3 });
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const dialogs = [];
  page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
  await page.goto(`${service.url}/b/${g.code}/events/${g.galleryId}`);
  assert.equal(await page.locator('.cover h1').textContent(), hostile);
  assert.equal(await page.locator('img[src="x"]').count(), 0);
  await pageShot(page, 'site-gallery-hostile-name');

  await service.json('POST', `/bookings/${g.bookingId}/unpublish`, {}, studio);
  const res = await page.goto(`${service.url}/b/${g.code}`);
  assert.equal(res.status(), 403);
  await page.getByRole('heading', { name: "This gallery isn't available" }).waitFor();
  await pageShot(page, 'site-gallery-unpublished');
  assert.deepEqual(dialogs, []);
  await page.close();
});
