// The album editor window in the real program on its embedded service: "Generate album" hands
// the album over and the window draws it; publishing copies a link that the client site opens,
// a comment made there shows in Feedback, and the pre-print review lists its findings.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor } from '../lib/desktop.mjs';
import { serviceRequest, startSignedIn, endSignedIn } from '../lib/signed-in.mjs';

const person = { name: 'Remi Ade', email: 'remi@lumen.test', studioName: 'Remi Studio' };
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
const toast = () => text('.toast');

before(async () => {
  const home = mkdtempSync(join(tmpdir(), 'pelgo-e2e-album-editor-'));
  ({ desktop, service, token } = await startSignedIn({ home, person }));
});

after(async () => {
  await endSignedIn(desktop, service);
});

test('a generated album opens in the editor window, is published, and the client\'s comment shows in Feedback', async () => {
  const { client } = await rest('POST', '/clients', { name: 'Bisi Lawal', email: 'bisi@example.com' });
  const { booking } = await rest('POST', '/bookings', { title: 'Lawal wedding', clientId: client.id, eventDate: '2026-11-14' });
  const { event } = await rest('POST', `/bookings/${booking.id}/events`, { title: 'Reception' });
  const galleryId = event.id ?? event._id;
  await rest('POST', '/__test/gallery-files', { galleryId, kind: 'edited', photos: PHOTOS, status: 'delivered' });
  const albumSize = { preset: '10x10', width_in: 10, height_in: 10, orientation: 'square' };
  const { album_id: albumId } = await rest('POST', `/bookings/${booking.id}/albums`, { sourceEventIds: [galleryId], albumSize, maxPages: 20 });
  const albumPath = `/bookings/${booking.id}/albums/${albumId}`;

  await press('5');
  await waitFor(async () => (await text('[data-testid=album-list]'))?.includes('Bisi Lawal'), 'the album in the list', 20000);
  assert.ok(await desktop.exec("document.querySelector('.album-card').click(); return true;"));
  await waitFor(async () => (await text('[data-testid=analysis-progress]'))?.startsWith('Photos analyzed'), 'analysis to complete', 120000);
  await waitFor(async () => /^[1-9]\d* of \d+ selected/.test((await text('[data-testid=selection-summary]')) ?? ''), 'the service\'s selection', 30000);
  assert.ok(await clickButton('Generate album', '[data-testid=album-picker]'));

  // The hand-over opens the editor window on the album.
  await waitFor(async () => (await desktop.invoke('shell:window.labels')).value?.includes('album-editor'), 'the editor window', 180000);
  await waitFor(() => desktop.switchToWindow('return location.hash.startsWith("#/album-editor")'), 'the editor page', 20000);
  await waitFor(async () => (await text('[data-testid=album-overview]')) !== null, 'the album overview', 30000);
  const draft = await rest('GET', albumPath);
  const frames = await desktop.exec(`return [...document.querySelectorAll('[data-testid=album-overview] .album-frame')].map((f) => f.getAttribute('data-photo-id'));`);
  const recorded = [draft.album.cover.photo_id, ...draft.album.spreads.flatMap((s) =>
    (s.left.layout === 'panorama_spread' ? [s.left] : [s.left, s.right]).flatMap((p) => p.slots.map((x) => x.photo_id)))];
  assert.deepEqual(frames.filter(Boolean), recorded.filter(Boolean), 'the window draws the saved draft');
  await desktop.screenshot('album-editor-overview');

  // Publish and copy: the draft is saved, the link lands on the clipboard.
  assert.ok(await clickButton('Publish & copy link', '.album-editor-header'));
  await waitFor(async () => (await toast()) === 'Link copied', 'the link copied', 20000);
  const status = await rest('GET', `${albumPath}/publish`);
  assert.equal(status.published, true);
  assert.equal((await desktop.invoke('shell:clipboard.readText')).value, status.share_url);

  // The client comments on the first spread through the client site's own request.
  const page = await fetch(status.share_url);
  assert.equal(page.status, 200);
  const res = await fetch(`${status.share_url}/comments`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ name: 'Bisi Lawal', text: 'Can this spread be warmer?', spread_index: 0, revision: status.revision }),
  });
  assert.equal(res.status, 201, await res.clone().text());

  // Proofing is read again when the main window asks the editor to show the spread.
  await desktop.exec(`window.__PELGO__.invoke('shell:event.emit', { event: 'album-editor:focus-request',
    payload: { albumId: arguments[0], spreadKey: arguments[1], openFeedback: true, requestId: 'e2e-1' } }); return true;`, [albumId, draft.album.spreads[0].key]);
  await waitFor(async () => (await text('[aria-label=Feedback]'))?.includes('Can this spread be warmer?'), 'the comment in Feedback', 20000);
  assert.equal(await text('[data-testid=album-stage] figcaption'), 'Pages 2–3 1');
  await desktop.screenshot('album-editor-feedback');

  assert.ok(await clickButton('Review', '.album-editor-header'));
  await waitFor(async () => (await text('[role=dialog]'))?.includes('1 client comment is still open'), 'the review', 10000);
  await desktop.screenshot('album-editor-review');
});
