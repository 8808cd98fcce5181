// A gallery of 5,000 files in the real program: time from opening it to its first painted
// row of thumbnails, with the gallery's detail not yet cached and then cached, and the frames
// dropped while scrolling to its end. Goals: 1 s uncached, 300 ms cached, few dropped frames.
//   xvfb-run -a dbus-run-session node bench/gallery-open/gallery-open.mjs [files]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Desktop, waitFor } from '../../e2e/lib/desktop.mjs';

const FILES = Number(process.argv[2] ?? 5000);
const DISTINCT = 60; // real pictures; the rest of the files point at them under their own names
const args = ['--service-test-control'];
const env = { MESA_SHADER_CACHE_DISABLE: 'true' };
const person = { name: 'Bench', email: 'bench@lumen.test', studioName: 'Bench Studio', studioLocation: 'Lagos', onboardingCompleted: true };
const home = mkdtempSync(join(tmpdir(), 'pelgo-bench-gallery-'));
let desktop, service, token;

async function rest(method, path, body) {
  const res = await fetch(`${service}${path}`, {
    method, headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

const exec = (script, a = []) => desktop.exec(script, a);

// Opens the gallery from the list and answers the milliseconds until its first row painted.
async function timeOpen(title) {
  await exec(`window.__opened = null;
    const start = performance.now();
    const seen = new MutationObserver(() => {
      if (document.querySelector('[data-painted=thumbnails]')) { window.__opened = performance.now() - start; seen.disconnect(); }
    });
    seen.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-painted'] });
    document.querySelector('article.gallery-card[aria-label="' + arguments[0] + '"] .gallery-cover').click();
    return true;`, [title]);
  return waitFor(() => exec('return window.__opened;'), 'the first painted row', 60000);
}

// Scrolls the grid to its end a step a frame; answers frames, dropped frames and time.
async function scrollToEnd() {
  await exec(`const root = document.querySelector('[data-screen=gallery]');
    const el = [root, ...root.querySelectorAll('*')].find((e) => e.scrollHeight > e.clientHeight + 10 &&
      /auto|scroll/.test(getComputedStyle(e).overflowY)) ?? document.scrollingElement;
    window.__scroll = null;
    const gaps = [];
    let last = performance.now();
    const step = () => {
      const now = performance.now();
      gaps.push(now - last);
      last = now;
      el.scrollTop += 120;
      if (el.scrollTop + el.clientHeight >= el.scrollHeight - 1) {
        const dropped = gaps.slice(1).reduce((n, g) => n + Math.max(0, Math.round(g / (1000 / 60)) - 1), 0);
        window.__scroll = { frames: gaps.length, dropped, ms: gaps.reduce((a, b) => a + b, 0) };
      } else requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
    return true;`);
  return waitFor(() => exec('return window.__scroll;'), 'the end of the grid', 600000);
}

try {
  desktop = await Desktop.start({ args, env, home });
  service = (await desktop.invoke('shell:app.config')).value.service_url;
  const res = await fetch(`${service}/__test/accounts`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(person) });
  const account = await res.json();
  token = account.token;
  await desktop.invoke('shell:store.set', { key: 'auth_tokens', value: { token: account.token, refreshToken: account.refresh_token } });
  await desktop.stop();
  await waitFor(() => fetch(`${service}/health`).then(() => false, () => true), 'the program to exit');

  desktop = await Desktop.start({ args, env, home });
  service = (await desktop.invoke('shell:app.config')).value.service_url;
  const { client } = await rest('POST', '/clients', { name: 'Bench Client', email: 'client@lumen.test' });
  const { booking } = await rest('POST', '/bookings', { title: 'Large wedding', clientId: client.id, eventDate: '2026-10-10' });
  const { event } = await rest('POST', `/bookings/${booking.id}/events`, { title: 'Everything' });
  const galleryId = event.id ?? event._id;
  const { files: made } = await rest('POST', '/__test/gallery-files', { galleryId, photos: DISTINCT });
  for (let at = DISTINCT; at < FILES; at += 1000) {
    const files = [];
    for (let i = at; i < Math.min(FILES, at + 1000); i++)
      files.push({ file_name: `IMG_${String(i + 1).padStart(5, '0')}.jpg`, storage_key: made[i % DISTINCT].storage_key });
    await rest('POST', '/__test/gallery-files', { galleryId, files });
  }

  await waitFor(async () => (await exec('return document.querySelector("[data-testid=user-name]")?.textContent')) === person.studioName, 'the shell', 30000);
  await exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: '1', ctrlKey: true, bubbles: true })); return true;`);
  await waitFor(() => exec(`return !!document.querySelector('article.gallery-card[aria-label="Large wedding"]');`), 'the gallery list', 30000);
  const uncached = await timeOpen('Large wedding');
  const scrolled = await scrollToEnd();
  await exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })); return true;`);
  await waitFor(() => exec(`return !document.querySelector('[data-screen=gallery]');`), 'the list again');
  const cached = await timeOpen('Large wedding');
  const cells = await exec('return document.querySelectorAll("[data-screen=gallery] img").length;');
  console.log(`gallery of ${FILES} files (${DISTINCT} distinct pictures), real web view`);
  console.log(`  open to first painted thumbnails, uncached: ${uncached.toFixed(0)} ms (goal <= 1000)`);
  console.log(`  open to first painted thumbnails, cached:   ${cached.toFixed(0)} ms (goal <= 300)`);
  console.log(`  scroll to the end: ${scrolled.frames} frames in ${(scrolled.ms / 1000).toFixed(1)} s, ${scrolled.dropped} dropped (${(100 * scrolled.dropped / (scrolled.frames + scrolled.dropped)).toFixed(1)} %)`);
  console.log(`  images mounted at the end: ${cells}`);
} finally {
  if (desktop) {
    await desktop.stop();
    await waitFor(() => fetch(`${service}/health`).then(() => false, () => true), 'the program to exit').catch(() => {});
  }
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
}
