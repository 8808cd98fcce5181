// The interface in the real program on its embedded service: sign-in through the browser
// pages and a pelgo link, a live notification, tray sign-out, and a session kept across a restart.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Desktop, waitFor } from '../lib/desktop.mjs';

const home = mkdtempSync(join(tmpdir(), 'pelgo-e2e-ui-'));
const args = ['--service-test-control'];
// The web process may outlive the program for a moment; keep it from writing a shader cache.
const env = { MESA_SHADER_CACHE_DISABLE: 'true' };
const person = { name: 'Ada Obi', email: 'ada@lumen.test', studioName: 'Lumen Studio' };
let desktop;
let service;

async function post(path, body, type = 'application/json') {
  const res = await fetch(`${service}${path}`, {
    method: 'POST',
    headers: { 'content-type': type },
    body: type === 'application/json' ? JSON.stringify(body) : new URLSearchParams(body).toString(),
  });
  return { status: res.status, text: await res.text() };
}

const text = (selector) =>
  desktop.exec('const el = document.querySelector(arguments[0]); return el ? el.textContent : null;', [selector]);
const waitForText = (selector, expected, what) =>
  waitFor(async () => (await text(selector)) === expected, what ?? `${selector} to read "${expected}"`);
const click = (selector) =>
  desktop.exec('const el = document.querySelector(arguments[0]); if (!el) return false; el.click(); return true;', [selector]);
const clickButton = (label) =>
  desktop.exec(`const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0]);
    if (!b) return false; b.click(); return true;`, [label]);

// The "system browser" of this home: a handler for http links that only writes them down.
const openedFile = join(home, 'opened-urls.txt');
function installRecordingBrowser() {
  const script = join(home, 'record-url.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedFile}'\n`, { mode: 0o755 });
  mkdirSync(join(home, 'data', 'applications'), { recursive: true });
  mkdirSync(join(home, 'config'), { recursive: true });
  writeFileSync(join(home, 'data', 'applications', 'pelgo-e2e-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recording browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n`);
  writeFileSync(join(home, 'config', 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=pelgo-e2e-browser.desktop\nx-scheme-handler/https=pelgo-e2e-browser.desktop\n');
}
const openedUrls = () => (existsSync(openedFile) ? readFileSync(openedFile, 'utf8').split('\n').filter(Boolean) : []);

// What the browser does with the service's sign-in page: fill it in (its hidden fields carry
// the launch key and the state), follow the pelgo link.
async function signInThroughBrowser() {
  const before = openedUrls().length;
  assert.ok(await clickButton('Continue with Google'));
  assert.equal(await text('.btn.provider.google'), 'Opening Google…');
  const start = await waitFor(() => openedUrls()[before], 'the sign-in page to be opened in the browser');
  const startUrl = new URL(start);
  assert.equal(`${startUrl.origin}${startUrl.pathname}`, `${service}/auth/google/start`);
  assert.equal(startUrl.searchParams.get('redirect_scheme'), 'pelgo');
  const state = startUrl.searchParams.get('state');
  assert.match(state ?? '', /^[\w-]{16,}$/);
  // Without the program's launch key the page signs nobody in.
  const bare = new URL(startUrl);
  bare.searchParams.delete('launch_key');
  assert.equal((await fetch(bare)).status, 403);
  const page = await fetch(start);
  assert.equal(page.status, 200);
  const hidden = Object.fromEntries([...(await page.text()).matchAll(/<input type="hidden" name="(\w+)" value="([^"]*)">/g)]
    .map((m) => [m[1], m[2]]));
  assert.equal(hidden.state, state);
  const done = await post('/auth/google/complete', { ...hidden, name: person.name, email: person.email },
    'application/x-www-form-urlencoded');
  assert.equal(done.status, 200);
  const link = /id="open-app" href="([^"]+)"/.exec(done.text)?.[1]?.replaceAll('&amp;', '&');
  assert.match(link ?? '', /^pelgo:\/\/auth\?code=/);
  assert.equal(new URL(link).searchParams.get('state'), state);
  const second = desktop.runSecond([link]);
  assert.equal(second.status, 0, second.stderr);
}

before(async () => {
  installRecordingBrowser();
  desktop = await Desktop.start({ args, env, home });
  service = (await desktop.invoke('shell:app.config')).value.service_url;
  // The studio exists and finished onboarding; signing in finds it by e-mail.
  assert.equal((await post('/__test/accounts', { ...person, studioLocation: 'Lagos', onboardingCompleted: true })).status, 201);
});

// One instance per user: a next start, or removing its folders, must wait until the program
// is gone; its embedded service stops answering when it is.
async function stopAndWaitForExit() {
  await desktop.stop();
  await waitFor(() => fetch(`${service}/health`).then(() => false, () => true), 'the program to exit');
}

after(async () => {
  if (desktop) await stopAndWaitForExit();
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
});

test('a signed-out start shows the sign-in screen, painted before the bundle runs', async () => {
  await waitFor(() => desktop.exec('return !!document.querySelector(".signin")'), 'the sign-in screen');
  assert.equal(await text('.tagline'), 'The business operating system for modern light artistes.');
  assert.equal(await desktop.exec('return document.documentElement.dataset.theme'), 'light');
  await desktop.screenshot('ui-sign-in');
});

test('signing in through the browser and a pelgo link shows the studio name', async () => {
  await signInThroughBrowser();
  await waitForText('[data-testid=user-name]', 'Lumen Studio');
  const tokens = await desktop.invoke('shell:store.get', { key: 'auth_tokens' });
  assert.equal(typeof tokens.value.token, 'string');
  assert.equal(typeof tokens.value.refreshToken, 'string');
  await desktop.screenshot('ui-dashboard-light');
});

test('a notification raised by the service arrives live with the unread badge', async () => {
  const raised = await post('/__test/notifications', {
    email: person.email, type: 'payment.received', title: 'Payment received', body: 'Tolu paid ₦150,000 for the Ikoyi wedding.',
  });
  assert.equal(raised.status, 201);
  await waitForText('[data-testid=unread-badge]', '1', 'the unread badge');
  assert.ok(await click('[data-testid=bell]'));
  await waitFor(async () => (await text('[data-testid=notification-item] .notif-title')) === 'Payment received', 'the item');
  await desktop.screenshot('ui-notifications');
  assert.ok(await click('.drawer-backdrop'));
});

async function setWindowSize(width, height) {
  const res = await fetch(`${desktop.base}/session/${desktop.session}/window/rect`, {
    method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ width, height }),
  });
  assert.equal(res.status, 200, await res.text());
}

test('the shell reads in both themes, at the default and the minimum size', async () => {
  const theme = () => desktop.exec('return document.documentElement.dataset.theme');
  // light → system → dark
  for (let i = 0; i < 2; i++) assert.ok(await click('button[aria-label^="Theme:"]'));
  assert.equal(await theme(), 'dark');
  assert.equal((await desktop.invoke('shell:store.get', { key: 'pelgo_theme' })).value, 'dark');
  await desktop.screenshot('ui-dashboard-dark');
  await setWindowSize(720, 480);
  await desktop.screenshot('ui-min-size-dark');
  assert.ok(await click('button[aria-label^="Theme:"]'));
  assert.equal(await theme(), 'light');
  assert.ok(await click('.search-btn'));
  await desktop.screenshot('ui-min-size-palette');
  assert.ok(await click('.modal-backdrop'));
  await setWindowSize(1100, 720);
});

test('Sign Out in the tray returns to the sign-in screen and forgets the session', async () => {
  await desktop.invoke('shell:automation.tray', { action: 'sign_out' });
  await waitFor(async () => (await text('.signin-card h1')) === 'Welcome to Pelgo', 'the sign-in screen');
  assert.deepEqual(await desktop.invoke('shell:store.get', { key: 'auth_tokens' }), { ok: true, value: null });
});

test('a restart keeps the session', async () => {
  await signInThroughBrowser();
  await waitForText('[data-testid=user-name]', 'Lumen Studio');
  await stopAndWaitForExit();
  desktop = await Desktop.start({ args, env, home });
  await waitForText('[data-testid=user-name]', 'Lumen Studio', 'the restored session');
  assert.equal(await text('.signin'), null);
});
