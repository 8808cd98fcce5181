// The photobook demo in the real program on its embedded service: a delivered gallery of 80
// photos made from real photographs (faces, blurred copies, near-duplicates) is analysed in the
// picker, the service's selection leaves the blurred and duplicate photos out, and "Generate
// album" hands an album laid out with the shared page templates to the editor window. Published
// from there, it opens as a book on the client site in Chromium, and the client's comment shows
// in the editor's Feedback.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium } from '../lib/browser.mjs';
import { outDir, waitFor } from '../lib/desktop.mjs';
import { putShootInGallery, writeDemoShoot } from '../lib/album-fixtures.mjs';
import { serviceRequest, startSignedIn, endSignedIn } from '../lib/signed-in.mjs';

const person = { name: 'Kemi Bello', email: 'kemi@lumen.test', studioName: 'Kemi Bello Studio' };
const catalogue = JSON.parse(readFileSync(new URL('../../assets/album-templates.json', import.meta.url), 'utf8'));
const pageLayouts = new Set([
  ...catalogue.page_templates.map((t) => t.id),
  ...catalogue.spanning_heroes.families.flatMap((f) => [`${f.key}_left`, `${f.key}_right`]),
]);
const coverLayouts = new Set(catalogue.cover_templates.map((t) => t.id));


let desktop, service, token, shootFolder, shots, browser;
// The demo's album, once generated: its REST path and its saved draft.
let albumPath, draft;
const rest = (method, path, body) => serviceRequest(service, token, method, path, body);
const text = (selector) =>
  desktop.exec('const el = document.querySelector(arguments[0]); return el ? el.textContent : null;', [selector]);
const onEditor = 'return location.hash.startsWith("#/album-editor")';
const clickButton = (label, scope = 'body') =>
  desktop.exec(`const root = document.querySelector(arguments[1]);
    const b = root && [...root.querySelectorAll('button')].find((x) => x.textContent.trim().startsWith(arguments[0]) && !x.disabled);
    if (!b) return false; b.click(); return true;`, [label, scope]);

before(async () => {
  const home = mkdtempSync(join(tmpdir(), 'pelgo-e2e-album-demo-'));
  shootFolder = mkdtempSync(join(tmpdir(), 'pelgo-album-shoot-'));
  [shots, { desktop, service, token }] = await Promise.all([writeDemoShoot(shootFolder), startSignedIn({ home, person })]);
});

after(async () => {
  await browser?.close();
  rmSync(shootFolder, { recursive: true, force: true });
  await endSignedIn(desktop, service);
});

test('the 80-photo demo: analysis, selection without blurred and duplicate photos, and the generated album in the editor', async () => {
  const { client } = await rest('POST', '/clients', { name: 'Ada Obi', email: 'ada@example.com' });
  const { booking } = await rest('POST', '/bookings', { title: 'Obi wedding', clientId: client.id, eventDate: '2026-06-20' });
  const { event } = await rest('POST', `/bookings/${booking.id}/events`, { title: 'Wedding day' });
  const galleryId = event.id ?? event._id;
  const shotOf = await putShootInGallery({ rest, service, galleryId, shots });
  const albumSize = { preset: '12x12', width_in: 12, height_in: 12, orientation: 'square' };
  const { album_id: albumId } = await rest('POST', `/bookings/${booking.id}/albums`, { sourceEventIds: [galleryId], albumSize, maxPages: 20 });
  albumPath = `/bookings/${booking.id}/albums/${albumId}`;

  // Analysis is held back until the picker has shown it waiting, then runs to the end.
  await rest('POST', '/__test/album-work', { paused: true });
  await desktop.exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: '5', ctrlKey: true, bubbles: true })); return true;`);
  await waitFor(async () => (await text('[data-testid=album-list]'))?.includes('Ada Obi · Obi wedding'), 'the album in the list', 20000);
  assert.ok(await desktop.exec("document.querySelector('.album-card').click(); return true;"));
  const progress = () => text('[data-testid=analysis-progress]');
  await waitFor(async () => (await progress()) === 'Analyzing photos (0/80)…', 'the picker to show analysis waiting', 30000);
  await rest('POST', '/__test/album-work', { paused: false });
  await waitFor(async () => (await progress()) === 'Photos analyzed (80/80)', 'analysis to complete', 180000);

  // What the service read in the photos is what the shoot was made with.
  const { photos } = await rest('GET', `${albumPath}/photos?file_type=edited`);
  assert.equal(photos.length, 80);
  const byName = new Map(photos.map((p) => [shotOf.get(p.photo_id).name, p]));
  const blurred = shots.filter((s) => s.kind === 'blurred');
  for (const s of blurred) {
    assert.equal(byName.get(s.name).cull_reason, 'blurry', `${s.name}, a blurred copy of ${s.of}`);
    assert.equal(byName.get(s.of).album_worthy, true, `${s.of}, the sharp original of ${s.name}`);
  }
  const groups = new Map();
  for (const s of shots.filter((x) => x.kind === 'near')) groups.set(s.of, [...(groups.get(s.of) ?? []), s]);
  for (const [original, copies] of groups) {
    const members = [original, ...copies.map((c) => c.name)].map((n) => byName.get(n));
    assert.equal(new Set(members.map((p) => p.duplicate_cluster_id)).size, 1, `${original} and its near-duplicates are one group`);
    assert.ok(members[0].duplicate_cluster_id);
    assert.equal(members.filter((p) => p.album_worthy).length, 1, `one of ${original}'s group is kept`);
    assert.equal(members.filter((p) => p.cull_reason === 'duplicate').length, 2);
  }
  const faceShots = shots.filter((s) => s.source === 'astronaut.png');
  for (const s of faceShots) assert.equal(byName.get(s.name).face_count, 1, `the astronaut's face in ${s.name}`);
  const distinct = shots.filter((s) => (s.kind === 'shot' || s.kind === 'face') && !groups.has(s.name));
  const culledDistinct = distinct.filter((s) => !byName.get(s.name).album_worthy).map((s) => `${s.name}: ${byName.get(s.name).cull_reason}`);
  assert.deepEqual(culledDistinct, [], 'every distinct sharp shot is kept');
  assert.equal(new Set(photos.map((p) => p.moment_key)).size, 6, 'six moments over the day');
  const withFaces = photos.filter((p) => p.face_count > 0).length;
  // The frontal-face cascade sees a face in a few textures (coins, bricks, a coffee cup) too; only a few.
  assert.ok(withFaces - faceShots.length <= 6, `${withFaces - faceShots.length} photos without a person read as faces`);
  console.log(`${withFaces} photos with faces (${faceShots.length} of the astronaut), ` +
    `${photos.filter((p) => !p.album_worthy).length} hidden, ${new Set(photos.map((p) => p.duplicate_cluster_id).filter(Boolean)).size} similar groups`);

  // The picker hides them and says why; the selection is the service's.
  const hidden = blurred.length + 2 * groups.size;
  const summaryText = `${80 - hidden} selected · ${hidden} hidden · top: Blurry (${blurred.length}) · ${blurred.length + groups.size} similar groups`;
  await waitFor(async () => (await text('[data-testid=selection-summary]'))?.endsWith(summaryText), `the summary "${summaryText}"`, 30000);
  const { photo_ids: chosen } = await rest('GET', `${albumPath}/auto-select?max_pages=20`);
  assert.ok((await text('[data-testid=selection-summary]')).startsWith(`${chosen.length} of ${80 - hidden} selected`));
  const shown = await desktop.exec(`return [...document.querySelectorAll('[data-testid=album-picker] .picker-photo input')].map((i) => i.getAttribute('aria-label'));`);
  assert.equal(shown.length, 80 - hidden);
  for (const s of blurred) assert.ok(!shown.includes(s.name), `${s.name} is not shown`);
  for (const [original, copies] of groups) assert.equal([original, ...copies.map((c) => c.name)].filter((n) => shown.includes(n)).length, 1);
  await desktop.screenshot('album-demo-picker');

  // Generation hands the album to the editor window, which draws it from the hand-over record:
  // catalogue templates only, every frame filled, no photo twice, nothing hidden used.
  assert.ok(await clickButton('Generate album', '[data-testid=album-picker]'));
  await waitFor(() => desktop.switchToWindow(onEditor).then(() => true, () => false), 'the album editor window', 180000);
  await waitFor(() => desktop.exec('return !!document.querySelector("[data-testid=album-overview] .album-frame")'), 'the album in the editor', 30000);
  await desktop.screenshot('album-demo-editor');
  // The back cover carries no photo of the shoot.
  const placed = await desktop.exec(`return [...document.querySelectorAll('[data-testid=album-overview] .album-page:not([data-spread-id=back-cover]) .album-frame')]
    .map((f) => f.getAttribute('data-photo-id'));`);

  draft = await rest('GET', albumPath);
  const { album } = draft;
  assert.ok(coverLayouts.has(album.cover.layout), album.cover.layout);
  const inSpreads = [];
  for (const spread of album.spreads) {
    for (const side of ['left', 'right']) assert.ok(pageLayouts.has(spread[side].layout), `${spread[side].layout} is a catalogue template`);
    // A panorama is recorded on both pages but is one frame.
    const sides = spread.left.layout === 'panorama_spread' ? ['left'] : ['left', 'right'];
    for (const side of sides) for (const slot of spread[side].slots) inSpreads.push(slot.photo_id);
  }
  const used = [album.cover.photo_id, ...inSpreads];
  assert.deepEqual([...placed].sort(), [...used].sort(), 'the editor shows the saved draft, every frame with its photo');
  assert.ok(used.every(Boolean), 'no empty frame');
  assert.equal(new Set(used).size, used.length, 'no photo twice in the album');
  const hiddenIds = new Set(photos.filter((p) => !p.album_worthy).map((p) => p.photo_id));
  assert.deepEqual(used.filter((id) => hiddenIds.has(id)), [], 'no hidden photo in the album');
});

test('publishing gives a link the client opens in Chromium; their comment shows in the editor\'s Feedback', async () => {
  assert.ok(draft, 'the album was generated');
  assert.ok(await clickButton('Publish & copy link'));
  const shareUrl = await waitFor(async () => {
    const copied = await desktop.invoke('shell:clipboard.readText');
    return copied.ok && String(copied.value).startsWith(`${service}/b/`) ? copied.value : null;
  }, 'the share link on the clipboard', 20000);
  assert.equal((await rest('GET', `${albumPath}/publish`)).share_url, shareUrl);

  browser = await launchChromium();
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  assert.equal((await page.goto(shareUrl)).status(), 200);
  // The cover and every spread, each frame showing its photo.
  assert.equal(await page.locator('.item').count(), 1 + draft.album.spreads.length);
  const frames = draft.album.spreads.reduce((n, s) => n + s.left.slots.length + s.right.slots.length, 1);
  assert.equal(await page.locator('.frame img').count(), frames);
  const spread = page.locator('.item[data-index="1"]');
  await spread.scrollIntoViewIfNeeded();
  for (const img of await spread.locator('img').all()) await img.evaluate((i) => i.decode());

  // The client comments on the second spread.
  const comment = 'Could this spread open with the astronaut?';
  await spread.getByRole('button', { name: 'Comment', exact: true }).click();
  await page.locator('#name-input').fill('Ada Obi');
  await page.locator('#name-dialog button.primary').click();
  await page.locator('#comment-input').fill(comment);
  await page.locator('#comment-dialog button.primary').click();
  await spread.locator('.notes li', { hasText: comment }).waitFor();
  mkdirSync(outDir, { recursive: true });
  await page.screenshot({ path: join(outDir, 'album-demo-client.png') });

  // Back in the editor (its proofing is read again when the window gains focus): the comment on its spread.
  await desktop.exec(`window.dispatchEvent(new Event('focus')); return true;`);
  assert.ok(await clickButton('Feedback'));
  const range = `Pages ${draft.album.spreads[1].page_numbers.join('–')}`;
  await waitFor(async () => (await desktop.exec(`return [...document.querySelectorAll('[data-testid=proofing-comment]')].map((c) => c.textContent);`))
    .some((t) => t.startsWith(range) && t.includes(comment)), 'the comment in Feedback', 20000);
  await desktop.screenshot('album-demo-feedback');
});
