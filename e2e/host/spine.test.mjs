// The host spine in the real program: bridge, registry, shell services, menu, tray, deep links.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { Desktop, waitFor } from '../lib/desktop.mjs';

const IDENTIFIER = 'com.pelgo.desktop';

let desktop;
before(async () => {
  desktop = await Desktop.start();
});
after(async () => {
  await desktop?.stop();
});

test('the page reaches host commands and shell services through the bridge', async () => {
  assert.equal(await desktop.exec('return window.__PELGO__.label'), 'main');
  assert.deepEqual(await desktop.invoke('shell:app.version'), { ok: true, value: '0.5.3' });

  // Exact, case-sensitive names; unknown names are rejected by the shell.
  const wrongCase = await desktop.invoke('Show_desktop_notification', { title: 'x' });
  assert.deepEqual(wrongCase, { ok: false, error: 'command Show_desktop_notification not found' });
  const missing = await desktop.invoke('show_desktop_notification', {});
  assert.equal(missing.ok, false);
  assert.match(missing.error, /`title`.*show_desktop_notification/);
  assert.deepEqual(await desktop.invoke('show_desktop_notification', { title: 'Pelgo test', body: '' }), {
    ok: true,
    value: null,
  });

  // The key-value store persists to the user's data folder, readable by the user only.
  assert.deepEqual(await desktop.invoke('shell:store.set', { key: 'e2e', value: { n: 1 } }), { ok: true, value: null });
  assert.deepEqual(await desktop.invoke('shell:store.get', { key: 'e2e' }), { ok: true, value: { n: 1 } });
  const file = join(desktop.home, 'data', 'com.pelgo.desktop', 'pelgo-data.json');
  assert.deepEqual(JSON.parse(readFileSync(file, 'utf8')).e2e, { n: 1 });
  assert.equal(statSync(file).mode & 0o777, 0o600);

  // The embedded service answers on loopback at the address the interface is given.
  const config = await desktop.invoke('shell:app.config');
  assert.match(config.value.service_url, /^http:\/\/127\.0\.0\.1:\d+$/);

  const refused = await desktop.invoke('shell:opener.openUrl', { url: 'file:///etc/passwd' });
  assert.equal(refused.ok, false);
});

test('menu items send their events to the page', async () => {
  await desktop.record('menu-navigate');
  await desktop.record('menu-sign-out');
  await desktop.record('tray-sign-out');
  await desktop.exec(`window.__order = [];
    for (const n of ['menu-sign-out', 'tray-sign-out']) window.__PELGO__.listen(n, () => window.__order.push(n));
    return true;`);
  assert.equal((await desktop.invoke('shell:automation.menu', { id: 'nav_money' })).ok, true);
  assert.deepEqual(await desktop.waitForEvents('menu-navigate', 1), ['money']);
  assert.equal((await desktop.invoke('shell:automation.menu', { id: 'menu_sign_out' })).ok, true);
  await desktop.waitForEvents('tray-sign-out', 1);
  assert.deepEqual(await desktop.exec('return window.__order'), ['menu-sign-out', 'tray-sign-out']);
});

test('the tray toggles the main window and signs out through it', async () => {
  const hidden = await desktop.invoke('shell:automation.tray', { action: 'click' });
  assert.equal(hidden.value.visible, false);
  const shown = await desktop.invoke('shell:automation.tray', { action: 'click' });
  assert.equal(shown.value.visible, true);
  await desktop.record('tray-sign-out');
  await desktop.record('menu-sign-out');
  await desktop.invoke('shell:automation.tray', { action: 'sign_out' });
  await desktop.waitForEvents('tray-sign-out', 1);
  assert.deepEqual(await desktop.events('menu-sign-out'), []);
});

test('a real click on the tray icon toggles the main window', async () => {
  // trayer sits in the bottom-right corner of the 1280 × 800 screen with our icon in it.
  const click = () => spawnSync('xdotool', ['mousemove', '1264', '784', 'click', '1']);
  const visible = async () => (await desktop.invoke('shell:automation.window', { label: 'main' })).value.visible;
  click();
  await waitFor(async () => !(await visible()), 'the window to hide');
  click();
  await waitFor(() => visible(), 'the window to show');
});

test('a second start hands its pelgo link to the running program, even from the tray', async () => {
  await desktop.record('deep-link');
  await desktop.invoke('shell:automation.tray', { action: 'click' }); // hide
  const portFile = join(desktop.home, 'data', IDENTIFIER, 'service.port');
  const port = readFileSync(portFile, 'utf8');
  const second = desktop.runSecond(['pelgo://auth/callback?code=e2e-code']);
  assert.equal(second.status, 0, second.stderr);
  // The second start only hands its link over: it starts no service of its own.
  assert.equal(readFileSync(portFile, 'utf8'), port);
  const [payload] = await desktop.waitForEvents('deep-link', 1);
  assert.deepEqual(JSON.parse(payload), ['pelgo://auth/callback?code=e2e-code']);
  const state = await desktop.invoke('shell:automation.window', { label: 'main' });
  assert.equal(state.value.visible, true);
  assert.deepEqual(
    { width: state.value.width, height: state.value.height, title: state.value.title },
    { width: 1100, height: 720, title: 'Pelgo' },
  );
  assert.ok(existsSync(await desktop.screenshot('main-window')));
});

test('the interface opens and replaces editor windows by label', async () => {
  const open = { label: 'album-editor', url: 'index.html#/album-editor?sessionId=s1', title: 'Album Editor', width: 1280, height: 860, minWidth: 960, minHeight: 640 };
  assert.equal((await desktop.invoke('shell:window.create', open)).ok, true);
  assert.equal((await desktop.invoke('shell:window.create', { ...open, url: 'index.html#/album-editor?sessionId=s2', title: 'Album — Smith' })).ok, true);
  assert.deepEqual((await desktop.invoke('shell:window.labels')).value, ['album-editor', 'main']);
  const editor = await desktop.invoke('shell:automation.window', { label: 'album-editor' });
  assert.equal(editor.value.title, 'Album — Smith');
  assert.equal((await desktop.invoke('shell:window.close', { label: 'album-editor' })).ok, true);
  assert.deepEqual((await desktop.invoke('shell:window.labels')).value, ['main']);
  const bad = await desktop.invoke('shell:window.create', { label: 'other', url: 'index.html' });
  assert.equal(bad.error, "unknown window label 'other'");
});

test('pages run under the content security policy', async () => {
  const ran = await desktop.exec(`const s = document.createElement('script');
    s.textContent = 'window.__inlineRan = true';
    document.head.appendChild(s);
    return window.__inlineRan === true;`);
  assert.equal(ran, false);
});
