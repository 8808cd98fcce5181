// Navigation in the real program: notifications open their target, the palette and Ctrl+1…8
// reach every section, and a section's code loads only when the section is first opened.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Desktop, waitFor } from '../lib/desktop.mjs';

const person = { name: 'Bola Ade', email: 'bola@lumen.test', studioName: 'Bola Studio' };
const args = ['--service-test-control'];
const env = { MESA_SHADER_CACHE_DISABLE: 'true' };
let desktop;
let service;
let token;

async function post(path, body) {
  const res = await fetch(`${service}${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  return { status: res.status, body: await res.json().catch(() => null) };
}

const exists = (selector) => desktop.exec('return !!document.querySelector(arguments[0]);', [selector]);
const text = (selector) =>
  desktop.exec('const el = document.querySelector(arguments[0]); return el ? el.textContent : null;', [selector]);
const shownSection = (id) => waitFor(() => exists(`[data-testid=section-${id}]`), `the ${id} section`);
const press = (key) =>
  desktop.exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true, bubbles: true })); return true;`, [key]);
// The screens whose chunks have arrived, from the marks the interface leaves when each loads.
const loadedScreens = () =>
  desktop.exec(`return performance.getEntriesByType('mark').map((m) => m.name).filter((n) => n.startsWith('screen-loaded:')).map((n) => n.slice(14));`);

before(async () => {
  // A signed-in session is put in the store, and the program started again finds it.
  const home = mkdtempSync(join(tmpdir(), 'pelgo-e2e-nav-'));
  desktop = await Desktop.start({ args, env, home });
  service = (await desktop.invoke('shell:app.config')).value.service_url;
  const account = await post('/__test/accounts', { ...person, studioLocation: 'Abuja', onboardingCompleted: true });
  assert.equal(account.status, 201);
  token = account.body.token;
  const stored = await desktop.invoke('shell:store.set', {
    key: 'auth_tokens', value: { token: account.body.token, refreshToken: account.body.refresh_token },
  });
  assert.ok(stored.ok, stored.error);
  await stopAndWaitForExit();
  desktop = await Desktop.start({ args, env, home });
  service = (await desktop.invoke('shell:app.config')).value.service_url;
  await waitFor(async () => (await text('[data-testid=user-name]')) === 'Bola Studio', 'the signed-in shell', 30000);
  await shownSection('home');
});

// One instance per user: a next start, or removing its folders, waits until the program is gone.
async function stopAndWaitForExit() {
  await desktop.stop();
  await waitFor(() => fetch(`${service}/health`).then(() => false, () => true), 'the program to exit');
}

after(async () => {
  if (!desktop) return;
  await stopAndWaitForExit();
  rmSync(desktop.home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
});

test('a section loads its code only when first opened', async () => {
  assert.deepEqual(await loadedScreens(), ['home']);
  await press('1');
  await shownSection('selections');
  assert.deepEqual(await loadedScreens(), ['home', 'selections']);
  await press('8');
  await press('1');
  await shownSection('selections');
  assert.deepEqual(await loadedScreens(), ['home', 'selections']);
});

test('Ctrl+1…8 and the palette reach every section', async () => {
  const sections = [['1', 'selections', 'Galleries'], ['2', 'collaboration', 'Bookings'], ['3', 'clients', 'People'], ['4', 'money', 'Money'],
    ['5', 'album', 'Photo Album'], ['6', 'timesheet', 'Timesheet'], ['8', 'home', 'Dashboard']];
  for (const [key, id] of sections) {
    await press(key);
    await shownSection(id);
  }
  for (const [, id, label] of [...sections.slice(1), sections[0]]) {
    await press('k');
    await waitFor(() => exists('[aria-label="Search commands"]'), 'the palette');
    await desktop.exec(`const input = document.querySelector('[aria-label="Search commands"]');
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      set.call(input, arguments[0]); input.dispatchEvent(new Event('input', { bubbles: true })); return true;`, [label]);
    await waitFor(async () => (await text('.palette-item.active span')) === label, `"${label}" first in the palette`);
    await desktop.exec(`document.querySelector('.palette').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })); return true;`);
    await shownSection(id);
  }
  await press('k');
  await waitFor(() => exists('.palette'), 'the palette');
  await desktop.screenshot('ui-palette');
  await desktop.exec(`document.querySelector('.palette').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })); return true;`);
});

// A real collection of a real booking, so the notification's target can open.
async function galleryOfABooking() {
  const auth = { 'content-type': 'application/json', authorization: `Bearer ${token}` };
  const call = async (path, body) => (await fetch(`${service}${path}`, { method: 'POST', headers: auth, body: JSON.stringify(body) })).json();
  const { client } = await call('/clients', { name: 'Tolu Bako', email: 'tolu@example.com' });
  const { booking } = await call('/bookings', { title: 'Bako portraits', clientId: client.id, eventDate: '2026-09-01' });
  const { event } = await call(`/bookings/${booking.id}/events`, { title: 'Studio session' });
  return { bookingId: booking.id, eventId: event.id ?? event._id };
}

for (const [what, raise, section, shown] of [
  ['a gallery opens that gallery', async () => ({ type: 'selection.submitted', title: 'Picks are in', ...(await galleryOfABooking()) }),
    'selections', () => waitFor(async () => (await text('.gallery-title h1')) === 'Studio session', 'the gallery "Studio session"')],
  ['a booking opens that booking', async () => ({ type: 'booking.requested', title: 'New booking request', bookingId: (await galleryOfABooking()).bookingId }),
    'collaboration', () => waitFor(async () => (await text('[data-testid=booking-detail] h2')) === 'Bako portraits', 'the booking "Bako portraits"')],
]) {
  test(`a notification about ${what}`, async () => {
    const raised = await raise();
    await press('8');
    await shownSection('home');
    assert.equal((await post('/__test/notifications', { email: person.email, ...raised })).status, 201);
    assert.ok(await desktop.exec("document.querySelector('[data-testid=bell]').click(); return true;"));
    await waitFor(() => desktop.exec(`const item = [...document.querySelectorAll('[data-testid=notification-item]')]
        .find((el) => el.textContent.includes(arguments[0]));
      if (!item) return false; item.querySelector('button').click(); return true;`, [raised.title]), `the "${raised.title}" item`);
    await shownSection(section);
    await shown();
  });
}
