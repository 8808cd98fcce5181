// Gallery music and downloads in the real program on its embedded service: a library track
// found, previewed, trimmed and saved through the designer's music dialog, then played by the
// client site in the system Chromium; "Download all" of a delivered gallery into a folder the
// automation dialog answers, byte for byte, and a download cancelled mid-way.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium } from '../lib/browser.mjs';
import { waitFor } from '../lib/desktop.mjs';
import { Hold } from '../lib/holds.mjs';
import { serviceRequest, startSignedIn, stopProgram } from '../lib/signed-in.mjs';

const person = { name: 'Sade Okon', email: 'sade@lumen.test', studioName: 'Sade Studio' };
const env = { MESA_SHADER_CACHE_DISABLE: 'true' };
// Finals in the delivered gallery; PELGO_E2E_DOWNLOAD_FILES raises it for a larger run.
const FINALS = Number(process.env.PELGO_E2E_DOWNLOAD_FILES ?? 10);
let desktop, service, token, browser, work;

const rest = (method, path, body) => serviceRequest(service, token, method, path, body);

const text = (selector) =>
  desktop.exec('const el = document.querySelector(arguments[0]); return el ? el.textContent : null;', [selector]);
const clickButton = (label, scope = 'body') =>
  desktop.exec(`const root = document.querySelector(arguments[1]);
    const b = root && [...root.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0] && !x.disabled);
    if (!b) return false; b.click(); return true;`, [label, scope]);
const press = (key) =>
  desktop.exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true, bubbles: true })); return true;`, [key]);
// Types into a React-controlled field as a person would.
const setValue = (selector, value) =>
  desktop.exec(`const el = document.querySelector(arguments[0]); if (!el) return false;
    const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, arguments[1]);
    el.dispatchEvent(new Event('input', { bubbles: true })); return true;`, [selector, String(value)]);
const toast = () => text('.toast');

async function moreAction(label) {
  await desktop.click('button[aria-label="More actions"]');
  await waitFor(() => desktop.exec(`const i = [...document.querySelectorAll('[role=menuitem]')].find((x) => x.textContent.trim() === arguments[0]);
    if (!i) return false; i.click(); return true;`, [label]), `the "${label}" item`);
}

// A published collection of a new booking, opened in the program from the galleries list.
async function openCollection(title, files) {
  const { client } = await rest('POST', '/clients', { name: `${title} client`, email: `${title.replace(/\W/g, '').toLowerCase()}@example.com` });
  const { booking } = await rest('POST', '/bookings', { title: `${title} booking`, clientId: client.id, eventDate: '2026-10-03' });
  const { event } = await rest('POST', `/bookings/${booking.id}/events`, { title });
  const galleryId = event.id ?? event._id;
  for (const f of files) await rest('POST', '/__test/gallery-files', { galleryId, ...f });
  await rest('POST', `/bookings/${booking.id}/publish`, {});
  await press('8');
  await press('1');
  await waitFor(() => desktop.exec(`const b = [...document.querySelectorAll('.collection-chip')].find((x) => x.textContent.includes(arguments[0]));
    if (!b) return false; b.click(); return true;`, [title]), `the "${title}" collection in the list`, 20000);
  await waitFor(async () => (await text('.gallery-title h1')) === title, `the "${title}" gallery to open`);
  return { galleryId, code: booking.booking_code };
}


before(async () => {
  work = mkdtempSync(join(tmpdir(), 'pelgo-e2e-music-downloads-'));
  const home = join(work, 'home');
  ({ desktop, service, token } = await startSignedIn({ home, person, env }));
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  if (desktop) await stopProgram(desktop, service);
  if (work) rmSync(work, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
});

test('a library track found, previewed, trimmed and saved plays on the client site between its start and end', async () => {
  const { galleryId, code } = await openCollection('Music night', [{ photos: 2 }]);
  await moreAction('Gallery designer');
  await waitFor(() => clickButton('Add gallery music', '[aria-label="Gallery Designer"]'), 'the music control');
  await waitFor(() => setValue('input[aria-label="Search music"]', 'first dance'), 'the search field');
  await waitFor(() => desktop.exec(`return !!document.querySelector('[aria-label="Play preview of First Dance"]');`), 'the search result');

  // The preview plays in the program's own audio element.
  assert.ok(await desktop.exec(`document.querySelector('[aria-label="Play preview of First Dance"]').click(); return true;`));
  await waitFor(() => desktop.exec(`const a = document.querySelector('[data-testid=music-preview-audio]');
    return !!a && !a.paused && a.currentTime > 0;`), 'the preview to play', 20000);

  assert.ok(await desktop.exec(`const li = [...document.querySelectorAll('.music-list li')].find((x) => x.textContent.includes('First Dance'));
    [...li.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Choose').click(); return true;`));
  // The handles run over the whole length of the track.
  await waitFor(() => desktop.exec(`const r = document.querySelector('input[aria-label=Finish]'); return !!r && Math.abs(Number(r.max) - 36) < 0.5;`),
    'the track length', 20000);
  assert.ok(await setValue('input[aria-label=Start]', 5));
  assert.ok(await setValue('input[aria-label=Finish]', 20));
  await waitFor(async () => (await text('.music-handles'))?.includes('0:15 of 0:36'), 'the chosen part');
  await desktop.screenshot('ui-gallery-music-dialog');
  await waitFor(() => clickButton('Add music'), 'the save button');
  await waitFor(async () => (await toast()) === 'Music added to gallery', 'the saved message');

  const detail = await rest('GET', `/selections/${galleryId}`);
  assert.equal(detail.music_source, 'upload');
  assert.match(detail.music_storage_key, /\/music\/library\/seed-03-first-dance\.ogg$/);
  assert.equal(detail.music_track_name, 'Ada Lumen — First Dance');
  assert.equal(detail.music_start_seconds, 5);
  assert.equal(detail.music_end_seconds, 20);
  await waitFor(async () => (await text('[data-testid=gallery-music-track]'))?.includes('First Dance'), 'the designer to show the track');
  assert.ok(await desktop.exec(`document.querySelector('[aria-label="Close designer"]').click(); return true;`));

  // The client's browser plays that track from the start, and starts over at the end.
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.goto(`${service}/b/${code}`);
  const audio = page.locator('#gallery-music');
  const src = await audio.getAttribute('src');
  const served = Buffer.from(await (await fetch(new URL(src, service))).arrayBuffer());
  // The track as the service keeps it in its data folder.
  const data = join(desktop.home, 'data');
  const stored = readdirSync(data, { recursive: true }).find((p) => p.endsWith('seed-03-first-dance.ogg'));
  const original = readFileSync(join(data, stored));
  assert.ok(served.length > 0 && served.equals(original), 'the page plays the gallery track');
  await page.mouse.click(640, 700);  // the first gesture starts music a browser would not autoplay
  await page.waitForFunction(() => {
    const a = document.querySelector('#gallery-music');
    return !a.paused && a.currentTime >= 5 && a.currentTime < 20;
  }, null, { timeout: 20000 });
  assert.equal(await page.locator('#music-toggle').textContent(), 'Pause music');
  await context.close();
});

test('"Download all" saves every final byte for byte with the panel counting, and a cancel stops mid-way', async () => {
  const { galleryId } = await openCollection('Delivered set', [{ photos: 2 }, { kind: 'edited', photos: FINALS, status: 'delivered' }]);
  const { edited_files: finals } = await rest('GET', `/selections/${galleryId}`);
  assert.equal(finals.length, FINALS);
  const folder = mkdtempSync(join(work, 'all-'));
  await desktop.record('download-progress');
  await desktop.answerNextDialog({ kind: 'open', paths: [folder] });
  await moreAction(`Download all (${FINALS})`);
  await waitFor(async () => (await toast()) === `Saved ${FINALS} files`, 'the download to finish', 60000);
  const progress = await desktop.events('download-progress');
  assert.deepEqual(progress.map((p) => p.completed), Array.from({ length: FINALS }, (_, i) => i + 1));
  assert.ok(progress.every((p) => p.total === FINALS && p.job_id === progress[0].job_id));
  assert.deepEqual(readdirSync(folder).sort(), finals.map((f) => f.file_name).sort());
  for (const f of finals) {
    const stored = Buffer.from(await (await fetch(`${service}/${f.storage_key}`)).arrayBuffer());
    assert.ok(readFileSync(join(folder, f.file_name)).equals(stored), `${f.file_name} is byte-identical`);
  }

  // One file arrives and the others are held while the panel counts and the test cancels;
  // once let go, each takes a while, so the job cannot outrun the cancel.
  const keys = finals.map((f) => `/${f.storage_key}`);
  const finalsPrefix = keys.reduce((p, k) => { while (!k.startsWith(p)) p = p.slice(0, -1); return p; });
  const held = await Hold.open(rest, 'downloads', { method: 'GET', path: finalsPrefix, skip: 1 });
  await rest('POST', '/__test/faults', { method: 'GET', path: '/studios/', stallMs: 1500, rate: 1 });
  try {
    const stopped = mkdtempSync(join(work, 'cancel-'));
    await desktop.answerNextDialog({ kind: 'open', paths: [stopped] });
    await moreAction(`Download all (${FINALS})`);
    await waitFor(async () => /^Downloading 1 of /.test((await text('[data-testid=download-progress]')) ?? ''), 'the panel to count', 30000);
    await desktop.screenshot('ui-download-panel');
    // A second download while this one runs is refused without asking for a folder.
    await moreAction(`Download all (${FINALS})`);
    await waitFor(async () => (await toast()) === 'Wait for the current download to finish', 'the refusal');
    assert.ok(await clickButton('Cancel', '.download-panel'));
    await waitFor(() => desktop.exec(`const b = [...document.querySelectorAll('.download-panel button')].find((x) => x.textContent.trim() === 'Cancel');
      return !b || b.disabled;`), 'the cancel to be taken');
    await held.release();
    const message = await waitFor(async () => /^Stopped after (\d+) files?$/.exec((await toast()) ?? ''), 'the cancel message', 30000);
    const saved = Number(message[1]);
    assert.ok(saved < FINALS, message[0]);
    const left = readdirSync(stopped);
    assert.equal(left.length, saved, `files left: ${left.join(', ')}`);
    assert.ok(left.every((n) => !n.endsWith('.part')));
    assert.equal(await text('[data-testid=download-progress]'), null);
  } finally {
    await fetch(`${service}/__test/faults`, { method: 'DELETE' });
  }
});
