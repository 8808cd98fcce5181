// Proofing in the real program, with the client in the system Chromium: the client picks and
// likes proofs, the studio copies the picked names in both formats and opens the picks in a
// fake Photoshop installation; after delivery the client downloads a final, and its
// notification opens the delivery activity on that file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, existsSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium } from '../lib/browser.mjs';
import { waitFor } from '../lib/desktop.mjs';
import { serviceRequest, startSignedIn, stopProgram } from '../lib/signed-in.mjs';

const person = { name: 'Dayo Ade', email: 'dayo@lumen.test', studioName: 'Dayo Studio' };
const client = 'tomi@example.com';
let desktop, service, token, browser, work;

const rest = (method, path, body) => serviceRequest(service, token, method, path, body);

const text = (selector) =>
  desktop.exec('const el = document.querySelector(arguments[0]); return el ? el.textContent : null;', [selector]);
const toast = () => text('.toast');
const clipboard = async () => (await desktop.invoke('shell:clipboard.readText')).value;
// Opens "More actions" and then each labelled entry in turn (submenus open on click).
async function menu(...labels) {
  await desktop.click('button[aria-label="More actions"]');
  await pick(...labels);
}
// Clicks entries of the open menu.
async function pick(...labels) {
  for (const label of labels) {
    await waitFor(() => desktop.exec(`const items = [...document.querySelectorAll('[role^=menuitem]')];
      const item = items.reverse().find((x) => x.textContent.trim().replace(/^✓/, '') === arguments[0] && !x.hasAttribute('data-disabled'));
      if (!item) return false; item.click(); return true;`, [label]), `the menu entry "${label}"`);
  }
}
// Opens the newest notification whose text has these words.
async function openNotification(words) {
  await waitFor(() => desktop.exec(`const open = document.querySelector('[data-testid=notification-item]');
    if (!open) document.querySelector('[data-testid=bell]').click();
    const item = [...document.querySelectorAll('[data-testid=notification-item]')].find((el) => el.textContent.includes(arguments[0]));
    if (!item) return false; item.querySelector('button').click(); return true;`, [words]), `the notification about "${words}"`, 30000);
}

// A stand-in editor found where Photoshop installs: it writes the arguments it was started with.
function fakePhotoshop(root) {
  const program = join(root, 'Adobe', 'Adobe Photoshop 2025', 'Photoshop');
  mkdirSync(join(root, 'Adobe', 'Adobe Photoshop 2025'), { recursive: true });
  const log = join(root, 'photoshop-args.txt');
  writeFileSync(program, `#!/bin/sh\nprintf '%s\\n' "$@" > '${log}.tmp' && mv '${log}.tmp' '${log}'\n`);
  chmodSync(program, 0o755);
  return log;
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'pelgo-e2e-proofing-'));
  const env = { MESA_SHADER_CACHE_DISABLE: 'true', PELGO_EDITOR_ROOTS: join(work, 'programs') };
  const home = join(work, 'home');
  ({ desktop, service, token } = await startSignedIn({ home, person, env }));
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  if (desktop) await stopProgram(desktop, service);
  if (work) rmSync(work, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
});

test('picks are copied and opened in an editor; after delivery the activity shows the likes and downloads', async () => {
  const log = fakePhotoshop(join(work, 'programs'));
  const { client: c } = await rest('POST', '/clients', { name: 'Tomi Bello', email: client });
  const { booking } = await rest('POST', '/bookings', { title: 'Bello portraits', clientId: c.id, eventDate: '2026-11-21' });
  const { event } = await rest('POST', `/bookings/${booking.id}/events`, { title: 'Portraits' });
  const galleryId = event.id ?? event._id;
  await rest('POST', '/__test/gallery-files', { galleryId, photos: 6 });
  await rest('POST', `/bookings/${booking.id}/publish`);
  const { booking: published } = await rest('GET', `/bookings/${booking.id}`);

  // The client picks IMG_0001, IMG_0003 and IMG_0005, likes IMG_0002 and IMG_0003, and submits.
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(`${service}/b/${published.booking_code}`);
  const tile = (name) => page.locator(`.tile[data-name="${name}"]`);
  await tile('IMG_0001.jpg').locator('[data-pick]').click();
  await page.locator('#email-input').fill(client);
  await page.locator('#email-dialog button.primary').click();
  await tile('IMG_0001.jpg').and(page.locator('.picked')).waitFor();
  for (const name of ['IMG_0003.jpg', 'IMG_0005.jpg']) await tile(name).locator('[data-pick]').click();
  for (const name of ['IMG_0002.jpg', 'IMG_0003.jpg']) {
    await tile(name).locator('[data-like]').click();
    await tile(name).locator('[data-like][aria-pressed=true]').waitFor();
  }
  await tile('IMG_0003.jpg').locator('[data-comment]').click();
  await page.locator('#comment-input').fill('Please brighten the faces');
  await page.locator('#comment-dialog button.primary').click();
  await page.locator('#toast', { hasText: 'Note saved' }).waitFor();
  await page.locator('#pick-count', { hasText: '3 selected' }).waitFor();
  await page.locator('#submit-selection').click();
  await page.locator('#toast', { hasText: 'Selection of 3 sent to the studio' }).waitFor();

  // The studio opens the gallery on the picks, from the notification about them.
  // It came with a note: the notes panel opens over the picks.
  await openNotification('submitted');
  await waitFor(async () => (await text('[data-testid=notes-panel]'))?.includes('Please brighten the faces'), 'the notes panel', 30000);
  await desktop.screenshot('ui-proofing-notes');
  await desktop.exec(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })); return true;`);
  await waitFor(async () => (await text('[data-testid=notes-panel]')) === null, 'the notes panel to close');
  await waitFor(async () => (await text('[data-testid=gallery-summary]')) === '3 selected', 'the picks view');
  await desktop.screenshot('ui-proofing-picks');

  // The submission with its note.
  await menu('Activity');
  await waitFor(async () => (await text('.side-panel .dialog-title')) === 'Selection activity', 'the selection activity');
  assert.equal(await text(`.activity-person header strong`), client);
  assert.match(await text('.activity-person'), /3 photos picked · 1 note.*Please brighten the faces/);
  await desktop.screenshot('ui-proofing-selection-activity');
  await desktop.exec(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })); return true;`);
  await waitFor(async () => (await text('[data-testid=activity-panel]')) === null, 'the panel to close');

  // Picked names in both formats.
  await menu('Copy file names');
  await waitFor(async () => (await toast()) === '3 file names copied (comma-separated)', 'the comma copy message');
  assert.equal(await clipboard(), 'IMG_0001, IMG_0003, IMG_0005');
  await menu('Filename copy format', 'Space');
  await menu('Copy file names');
  await waitFor(async () => (await toast()) === '3 file names copied (space-separated)', 'the space copy message');
  assert.equal(await clipboard(), 'IMG_0001 IMG_0003 IMG_0005');

  // The originals: RAW files win over JPEGs of the same name; IMG_0005 has no original here.
  const originals = join(work, 'originals');
  mkdirSync(originals);
  for (const name of ['IMG_0001.jpg', 'IMG_0001.CR2', 'IMG_0002.CR2', 'IMG_0003.jpg', 'IMG_0004.CR2', 'notes.txt']) {
    writeFileSync(join(originals, name), 'original');
  }
  await desktop.answerNextDialog({ kind: 'open', paths: [originals] });
  await menu('Open in');
  await desktop.screenshot('ui-proofing-menu');
  await pick('Photoshop');
  await waitFor(async () => (await toast()) === `Opened 2 of 3 — the rest weren't found in ${originals}`, 'the open message');
  await waitFor(() => existsSync(log), 'the editor to start');
  assert.deepEqual(readFileSync(log, 'utf8').trim().split('\n'), [join(originals, 'IMG_0001.CR2'), join(originals, 'IMG_0003.jpg')]);
  assert.equal((await desktop.invoke('shell:store.get', { key: `originals_folder_${galleryId}` })).value, originals);

  // Delivery: the client downloads a final, and the notification about it leads to the activity.
  await rest('POST', '/__test/gallery-files', { galleryId, kind: 'edited', photos: 2, status: 'delivered' });
  await page.reload();
  const download = page.waitForEvent('download');
  await tile('FINAL_0002.jpg').locator('[data-download]').click();
  assert.equal((await download).suggestedFilename(), 'FINAL_0002.jpg');
  await context.close();

  await openNotification('downloaded');
  await waitFor(async () => (await text('.dialog-wide .dialog-title')) === 'FINAL_0002.jpg', 'the large view of the downloaded file');
  assert.equal(await text('[data-testid=preview-already]'), 'This photo was already downloaded 1×.');
  await desktop.screenshot('ui-proofing-preview');
  await desktop.exec(`[...document.querySelectorAll('.dialog-wide button')].find((b) => b.textContent === 'Close').click(); return true;`);
  await waitFor(async () => (await text('[data-testid=activity-panel]')) !== null, 'the activity panel');
  assert.equal(await text('.side-panel .dialog-title'), 'Delivery activity');
  assert.equal(await text(`[data-person="${client}"] [data-testid=activity-counts]`), '2 liked · 1 download');
  const rows = await desktop.exec(`return [...document.querySelectorAll('[data-person] .activity-events li')]
    .map((li) => li.dataset.kind + ' ' + li.querySelector('.activity-file').textContent).sort();`);
  assert.deepEqual(rows, ['Downloaded FINAL_0002.jpg', 'Liked IMG_0002.jpg', 'Liked IMG_0003.jpg']);
  assert.equal(await text('.activity-file.highlight'), 'FINAL_0002.jpg');
  await desktop.screenshot('ui-proofing-delivery-activity');

  // A delivered gallery copies what the client liked.
  await desktop.exec(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })); return true;`);
  await waitFor(async () => (await text('[data-testid=activity-panel]')) === null, 'the panel to close');
  await menu('Copy liked file names');
  await waitFor(async () => (await toast()) === '2 liked file names copied (space-separated)', 'the liked copy message');
  assert.equal(await clipboard(), 'IMG_0002 IMG_0003');
});
