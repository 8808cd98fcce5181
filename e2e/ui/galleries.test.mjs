// Galleries in the real program on its embedded service, with the client in the system
// Chromium: a collection made through the new-gallery flow, its design changed and published;
// the client sees the design, picks three and submits; the studio's window shows the picks and
// the notification live; the download PIN is refused when wrong and lets the download start.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium } from '../lib/browser.mjs';
import { waitFor } from '../lib/desktop.mjs';
import { serviceRequest, startSignedIn, endSignedIn } from '../lib/signed-in.mjs';

const person = { name: 'Kemi Ade', email: 'kemi@lumen.test', studioName: 'Kemi Studio' };
const env = { MESA_SHADER_CACHE_DISABLE: 'true' };
const PHOTOS = 9;
let desktop, service, token, browser;

const rest = (method, path, body) => serviceRequest(service, token, method, path, body);

const exists = (selector) => desktop.exec('return !!document.querySelector(arguments[0]);', [selector]);
const text = (selector) =>
  desktop.exec('const el = document.querySelector(arguments[0]); return el ? el.textContent : null;', [selector]);
// Clicks the button whose text is `label`, inside `scope` when given.
const clickButton = (label, scope = 'body') =>
  desktop.exec(`const root = document.querySelector(arguments[1]);
    const b = root && [...root.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0] && !x.disabled);
    if (!b) return false; b.click(); return true;`, [label, scope]);
// Picks the item of the dialog's list that mentions `label`.
const pick = (label) =>
  desktop.exec(`const b = [...document.querySelectorAll('[role=dialog] .pick-item')].find((x) => x.textContent.includes(arguments[0]));
    if (!b) return false; b.click(); return true;`, [label]);
const press = (key) =>
  desktop.exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true, bubbles: true })); return true;`, [key]);


before(async () => {
  const home = mkdtempSync(join(tmpdir(), 'pelgo-e2e-galleries-'));
  ({ desktop, service, token } = await startSignedIn({ home, person, env, studioLocation: 'Ibadan' }));
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await endSignedIn(desktop, service);
});

test('a collection made in the program reaches the client with its design, and the client picks come back live', async () => {
  // The client and the booking exist in the studio's records (their own screens come later).
  const { client } = await rest('POST', '/clients', { name: 'Ngozi Bello', email: 'ngozi@example.com' });
  const { booking } = await rest('POST', '/bookings', { title: 'Bello wedding', clientId: client.id, eventDate: '2026-11-21' });

  // The new-gallery flow: client, then booking, then a new collection.
  await press('1');
  await waitFor(() => clickButton('New gallery'), 'the New gallery button');
  await waitFor(() => pick('Ngozi Bello'), 'the client');
  await waitFor(() => pick('Bello wedding'), 'the booking');
  await waitFor(() => exists('[role=dialog] input[placeholder="Collection name"]'), 'the collection name field');
  await desktop.exec(`const input = document.querySelector('[role=dialog] input[placeholder="Collection name"]');
    const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    set.call(input, 'Reception'); input.dispatchEvent(new Event('input', { bubbles: true })); return true;`);
  assert.ok(await clickButton('Create collection', '[role=dialog]'));
  await waitFor(async () => (await text('.gallery-title h1')) === 'Reception', 'the new collection to open');

  const { events } = await rest('GET', `/bookings/${booking.id}/events`);
  const gallery = events.find((e) => (e.title ?? e.event_title) === 'Reception');
  assert.ok(gallery, JSON.stringify(events));
  const galleryId = gallery.id ?? gallery._id;
  await rest('POST', '/__test/gallery-files', { galleryId, photos: PHOTOS });

  // The design: a theme and a cover template, through the designer.
  await desktop.click('button[aria-label="More actions"]');
  await waitFor(() => desktop.exec(`const i = [...document.querySelectorAll('[role=menuitem]')].find((x) => x.textContent.trim() === 'Gallery designer');
    if (!i) return false; i.click(); return true;`), 'the designer item');
  await waitFor(() => clickButton('Beachside Escape', '[aria-label="Gallery Designer"]'), 'the theme');
  await waitFor(() => clickButton('Label', '[aria-label="Gallery Designer"]'), 'the cover template');
  await waitFor(async () => (await rest('GET', `/selections/${galleryId}`)).cover_template === 'label', 'the design to be saved');
  await desktop.screenshot('ui-gallery-designer');
  assert.ok(await desktop.exec(`document.querySelector('[aria-label="Close designer"]').click(); return true;`));

  await waitFor(() => clickButton('Publish'), 'the Publish button');
  const { booking: published } = await rest('GET', `/bookings/${booking.id}`);
  await waitFor(async () => (await rest('GET', `/selections/${galleryId}`)).selection_status !== 'new', 'the gallery to be published');
  await waitFor(async () => (await text('[data-testid=gallery-summary]'))?.includes(`${PHOTOS}`), 'the photos in the gallery');
  await desktop.screenshot('ui-gallery-published');

  // The client, in a real browser.
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(`${service}/b/${published.booking_code}`);
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(243, 231, 211)');
  assert.ok(await page.locator('section.cover.cover-label').isVisible());
  const picks = page.locator('.tile [data-pick]');
  await picks.nth(0).click();
  await page.locator('#email-input').fill('ngozi@example.com');
  await page.locator('#email-dialog button.primary').click();
  await page.locator('.tile.picked').first().waitFor();
  await picks.nth(3).click();
  await picks.nth(5).click();
  await page.locator('#pick-count', { hasText: '3 selected' }).waitFor();
  await page.locator('#submit-selection').click();
  await page.locator('#toast', { hasText: 'Selection of 3 sent to the studio' }).waitFor();

  // Back in the studio's window, without a reload: the picks (the gallery now opens on them),
  // the summary of all photos, and the notification.
  await waitFor(async () => (await text('[data-testid=gallery-summary]')) === '3 selected', 'the picks view', 30000);
  assert.ok(await clickButton('All photos'));
  await waitFor(async () => (await text('[data-testid=gallery-summary]'))?.startsWith(`3 of ${PHOTOS} selected`),
    `"3 of ${PHOTOS} selected"`, 30000).catch(async (e) => {
    const detail = await rest('GET', `/selections/${galleryId}`);
    throw new Error(`${e.message}; the screen says "${await text('[data-testid=gallery-summary]')}", badge "${
      await text('[data-testid=unread-badge]')}", the service: ${JSON.stringify({ s: detail.selection_status, c: detail.selected_count, by: detail.selection_by_email })}`);
  });
  await waitFor(async () => Number(await text('[data-testid=unread-badge]')) >= 1, 'the notification badge');
  await desktop.screenshot('ui-gallery-picked');

  // Finals behind the PIN.
  await rest('POST', '/__test/gallery-files', { galleryId, kind: 'edited', photos: 2, status: 'delivered' });
  const { downloadPin: pin } = await rest('PATCH', `/bookings/${booking.id}/gallery-settings`, { requireDownloadPin: true });
  await page.reload();
  await page.getByRole('button', { name: 'Download all (2)' }).click();
  await page.locator('#pin-input').fill(pin === '0000' ? '1111' : '0000');
  await page.locator('#pin-dialog button.primary').click();
  await page.locator('#pin-dialog .error', { hasText: 'That PIN is not right' }).waitFor();
  await page.locator('#pin-input').fill(pin);
  const download = page.waitForEvent('download');
  await page.locator('#pin-dialog button.primary').click();
  assert.match((await download).suggestedFilename(), /\.jpg$/);
  await context.close();
});
