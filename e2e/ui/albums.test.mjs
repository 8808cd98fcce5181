// Photo albums in the real program on its embedded service: a new photobook's setup, the
// picker's analysis running to completion with the service's selection, "Generate album"
// opening the editor window on the album, Your albums keeping it, and the booking's photobooks.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor } from '../lib/desktop.mjs';
import { serviceRequest, startSignedIn, endSignedIn } from '../lib/signed-in.mjs';

const person = { name: 'Tola Ade', email: 'tola@lumen.test', studioName: 'Tola Studio' };
const env = { MESA_SHADER_CACHE_DISABLE: 'true' };
const PHOTOS = Number(process.env.PELGO_E2E_ALBUM_PHOTOS ?? 12);
let desktop, service, token;

const rest = (method, path, body) => serviceRequest(service, token, method, path, body);

const text = (selector) =>
  desktop.exec('const el = document.querySelector(arguments[0]); return el ? el.textContent : null;', [selector]);
const clickButton = (label, scope = 'body') =>
  desktop.exec(`const root = document.querySelector(arguments[1]);
    const b = root && [...root.querySelectorAll('button')].find((x) => x.textContent.trim().startsWith(arguments[0]) && !x.disabled);
    if (!b) return false; b.click(); return true;`, [label, scope]);
const choose = (label, value) =>
  desktop.exec(`const s = document.querySelector(\`select[aria-label="\${arguments[0]}"]\`);
    if (!s || ![...s.options].some((o) => o.value === arguments[1])) return false;
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(s, arguments[1]);
    s.dispatchEvent(new Event('change', { bubbles: true }));
    return true;`, [label, value]);
const press = (key) =>
  desktop.exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true, bubbles: true })); return true;`, [key]);


before(async () => {
  const home = mkdtempSync(join(tmpdir(), 'pelgo-e2e-albums-'));
  ({ desktop, service, token } = await startSignedIn({ home, person, env }));
});

after(async () => {
  await endSignedIn(desktop, service);
});

test('a new photobook goes from its setup through the picker to the editor window, and is kept in Your albums', async () => {
  const { client } = await rest('POST', '/clients', { name: 'Ife Cole', email: 'ife@example.com' });
  const { booking } = await rest('POST', '/bookings', { title: 'Cole wedding', clientId: client.id, eventDate: '2026-10-03' });
  const { event } = await rest('POST', `/bookings/${booking.id}/events`, { title: 'Ceremony' });
  const galleryId = event.id ?? event._id;
  await rest('POST', '/__test/gallery-files', { galleryId, kind: 'edited', photos: PHOTOS, status: 'delivered' });

  // Setup: booking, its collections, size and pages.
  await press('5');
  await waitFor(() => clickButton('New photobook', '[data-testid=section-album]'), 'the New photobook button', 20000);
  await waitFor(() => choose('Booking', booking.id), 'the booking choice', 20000);
  await waitFor(async () => (await text('.album-setup-collections'))?.includes('Ceremony'), 'the booking\'s collections', 20000);
  assert.ok(await choose('Size', '10x10'));
  await desktop.screenshot('albums-setup');
  assert.ok(await clickButton('Choose photos', '[data-testid=album-setup]'));

  // Picker: analysis runs to completion and the service's selection is taken.
  await waitFor(async () => (await text('[data-testid=analysis-progress]'))?.startsWith('Photos analyzed'), 'analysis to complete', 120000);
  await waitFor(async () => /^[1-9]\d* of \d+ selected/.test((await text('[data-testid=selection-summary]')) ?? ''), 'the service\'s selection', 30000);
  await desktop.screenshot('albums-picker');
  const { albums } = await rest('GET', `/bookings/${booking.id}/albums`);
  assert.equal(albums.length, 1);
  assert.deepEqual(albums[0].source_event_ids, [galleryId]);
  assert.equal(albums[0].album_size.width_in, 10);

  // Generating hands the album to the editor window.
  assert.ok(await clickButton('Generate album', '[data-testid=album-picker]'));
  await waitFor(async () => (await desktop.invoke('shell:window.labels')).value?.includes('album-editor'), 'the editor window', 120000);
  await desktop.switchToWindow("return location.hash.startsWith('#/album-editor');");
  await waitFor(async () => (await text('[data-testid=album-editor] h1')) === 'Cole wedding', 'the album title in the editor', 30000);
  await waitFor(async () => (await desktop.exec("return document.querySelectorAll('[data-testid=album-overview] .album-page.spread').length;")) > 0, 'the spreads', 30000);
  await desktop.screenshot('albums-editor');
  const placed = await desktop.exec(`return [...document.querySelectorAll('[data-testid=album-overview] .album-page.spread [data-photo-id]')].map((f) => f.getAttribute('data-photo-id'));`);
  assert.ok(placed.length > 0);
  assert.equal(new Set(placed).size, placed.length, 'no photo is placed twice');
  await desktop.switchToWindow("return !location.hash.startsWith('#/album-editor');");

  // Your albums keeps it, ready, once the background save has settled.
  await waitFor(async () => /Cole wedding.*Ready/.test((await text('[data-testid=your-albums]')) ?? ''), 'the album in Your albums', 30000);
  await desktop.screenshot('albums-your-albums');
  const draft = await rest('GET', `/bookings/${booking.id}/albums/${albums[0].album_id}`);
  assert.ok(draft.album.spreads.length > 0);

  // The booking's photobooks, and the preview of this one.
  await press('2');
  await waitFor(() => desktop.exec(`const b = document.querySelector('[data-testid="card-${booking.id}"] button.link'); if (!b) return false; b.click(); return true;`), 'the booking card', 20000);
  await waitFor(() => desktop.exec(`const t = [...document.querySelectorAll('[data-testid=booking-detail] [role=tab]')].find((x) => x.textContent === 'Photobooks'); if (!t) return false; t.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })); t.click(); return true;`), 'the Photobooks tab', 20000);
  await waitFor(async () => (await text('[data-testid=booking-photobooks]'))?.includes('Draft'), 'the booking\'s photobook', 20000);
  await desktop.screenshot('albums-booking-photobooks');
  assert.ok(await clickButton('Preview', '[data-testid=booking-photobooks]'));
  await waitFor(async () => (await desktop.exec("return document.querySelectorAll('[data-testid=album-preview] img').length;")) > 1, 'the preview\'s photos', 20000);
  await desktop.exec("return Promise.all([...document.querySelectorAll('[data-testid=album-preview] img')].map((i) => i.decode().catch(() => null))).then(() => true);");
  await desktop.screenshot('albums-preview');
  assert.ok(await clickButton('Close', '[role=dialog]'));
});
