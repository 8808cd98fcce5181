// Photo albums in the real program on its embedded service: the album list, the picker's
// analysis running to completion with the service's selection, and "Generate album" ending in
// the generated spreads drawn from the record.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor } from '../lib/desktop.mjs';
import { serviceRequest, startSignedIn, stopProgram } from '../lib/signed-in.mjs';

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
const press = (key) =>
  desktop.exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true, bubbles: true })); return true;`, [key]);


before(async () => {
  const home = mkdtempSync(join(tmpdir(), 'pelgo-e2e-albums-'));
  ({ desktop, service, token } = await startSignedIn({ home, person, env }));
});

after(async () => {
  if (!desktop) return;
  await stopProgram(desktop, service);
  rmSync(desktop.home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
});

test('an album is listed, its photos analysed and selected, and generated into spreads', async () => {
  const { client } = await rest('POST', '/clients', { name: 'Ife Cole', email: 'ife@example.com' });
  const { booking } = await rest('POST', '/bookings', { title: 'Cole wedding', clientId: client.id, eventDate: '2026-10-03' });
  const { event } = await rest('POST', `/bookings/${booking.id}/events`, { title: 'Ceremony' });
  const galleryId = event.id ?? event._id;
  await rest('POST', '/__test/gallery-files', { galleryId, kind: 'edited', photos: PHOTOS, status: 'delivered' });
  const albumSize = { preset: '10x10', width_in: 10, height_in: 10, orientation: 'square' };
  const { album_id: albumId } = await rest('POST', `/bookings/${booking.id}/albums`, { sourceEventIds: [galleryId], albumSize, maxPages: 20 });

  await press('5');
  await waitFor(async () => (await text('[data-testid=album-list]'))?.includes('Ife Cole · Cole wedding'), 'the album in the list', 20000);
  await desktop.screenshot('albums-list');

  assert.ok(await desktop.exec("document.querySelector('.album-card').click(); return true;"));
  await waitFor(async () => (await text('[data-testid=analysis-progress]'))?.startsWith('Photos analyzed'), 'analysis to complete', 120000);
  await waitFor(async () => /^[1-9]\d* of \d+ selected/.test((await text('[data-testid=selection-summary]')) ?? ''), 'the service\'s selection', 30000);
  await desktop.screenshot('albums-picker');

  assert.ok(await clickButton('Generate album', '[data-testid=album-picker]'));
  await waitFor(async () => (await text('[data-testid=album-spreads]')) !== null, 'the generated spreads', 120000);
  await desktop.screenshot('albums-spreads');
  const placed = await desktop.exec(`return [...document.querySelectorAll('[data-testid=album-spread] [data-photo-id]')].map((f) => f.getAttribute('data-photo-id'));`);
  assert.ok(placed.length > 0);
  assert.equal(new Set(placed).size, placed.length, 'no photo is placed twice');
  const draft = await rest('GET', `/bookings/${booking.id}/albums/${albumId}`);
  assert.ok(draft.album.spreads.length > 0);
});
