// The host's share of the upload road in the real program: scripted native dialogs, files and
// folders dropped on a window arriving as that window's drag-and-drop events, and the badge
// count reaching the tray and the launcher entry on the session bus.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { Desktop, waitFor } from '../lib/desktop.mjs';

const DROP_EVENTS = ['drag-drop://enter', 'drag-drop://over', 'drag-drop://leave', 'drag-drop://drop'];

let desktop;
let shoot;
before(async () => {
  // Two photos and a folder holding a third, with the names a camera card and a person give.
  shoot = mkdtempSync(join(tmpdir(), 'pelgo-drop-'));
  const jpeg = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 0x4a, 0x46, 0x49, 0x46, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0xff, 0xd9]);
  mkdirSync(join(shoot, 'Day 2 – Église'));
  for (const name of ['IMG_0001.JPG', 'first dance.jpg', join('Day 2 – Église', 'IMG_0002.jpg')])
    writeFileSync(join(shoot, name), jpeg);
  desktop = await Desktop.start();
});
after(async () => {
  await desktop?.stop();
  if (shoot) rmSync(shoot, { recursive: true, force: true });
});

test('a scripted answer is what the next native dialog gives the page', async () => {
  const photos = [join(shoot, 'IMG_0001.JPG'), join(shoot, 'first dance.jpg')];
  assert.equal(await desktop.answerNextDialog({ kind: 'open', paths: photos }), 1);
  assert.deepEqual(await desktop.invoke('shell:dialog.open', { options: { multiple: true } }), { ok: true, value: photos });

  // The host's own dialog commands, behind their guard, take answers the same way.
  await desktop.answerNextDialog({ kind: 'open', paths: [join(shoot, 'Day 2 – Église')] });
  await desktop.answerNextDialog({ kind: 'cancel' });
  assert.deepEqual(await desktop.invoke('open_folder_dialog', {}), { ok: true, value: join(shoot, 'Day 2 – Église') });
  assert.deepEqual(await desktop.invoke('open_files_dialog', { options: { multiple: false, filters: [] } }), { ok: true, value: null });

  await desktop.answerNextDialog({ kind: 'save', path: join(shoot, 'invoice.pdf') });
  await desktop.answerNextDialog({ kind: 'message', button: 'yes' });
  assert.deepEqual(await desktop.invoke('shell:dialog.save', { options: {} }), { ok: true, value: join(shoot, 'invoice.pdf') });
  assert.deepEqual(await desktop.invoke('shell:dialog.message', { message: 'Delete?', ask: true }), { ok: true, value: true });

  // An answer for another kind of dialog fails the dialog that came instead, and is used up.
  await desktop.answerNextDialog({ kind: 'save', path: join(shoot, 'x.pdf') });
  const wrong = await desktop.invoke('shell:dialog.open', { options: {} });
  assert.deepEqual(wrong, { ok: false, error: "a dialog of kind 'open' opened, but the scripted answer is for 'save'" });

  const refused = await desktop.invoke('shell:automation.dialog.answer', { answer: { kind: 'open', paths: [] } });
  assert.equal(refused.ok, false);
  assert.match(refused.error, /needs `paths`/);
});

test('files and a folder dropped on the main window reach its page, and only its page', async () => {
  for (const name of DROP_EVENTS) await desktop.record(name);
  await desktop.exec(`window.__dropOrder = [];
    for (const n of arguments[0]) window.__PELGO__.listen(n, () => window.__dropOrder.push(n.slice(12)));
    return true;`, [DROP_EVENTS]);
  const dropped = [join(shoot, 'IMG_0001.JPG'), join(shoot, 'first dance.jpg'), join(shoot, 'Day 2 – Église')];
  await desktop.dropPaths('main', dropped, { x: 320, y: 240 });

  const [drop] = await desktop.waitForEvents('drag-drop://drop', 1);
  assert.deepEqual(drop, { paths: dropped, position: { x: 320, y: 240 } });
  assert.deepEqual(await desktop.events('drag-drop://enter'), [{ paths: dropped, position: { x: 320, y: 240 } }]);
  assert.deepEqual(await desktop.exec('return window.__dropOrder'), ['enter', 'over', 'drop']);
  assert.equal(await desktop.exec('return location.href.startsWith("app://localhost/")'), true);

  // The interface lists the dropped folder's photos through the host.
  const listed = await desktop.invoke('collect_upload_paths', { paths: drop.paths });
  assert.deepEqual(listed.value.map((f) => f.path), [
    join(shoot, 'Day 2 – Église', 'IMG_0002.jpg'),
    join(shoot, 'IMG_0001.JPG'),
    join(shoot, 'first dance.jpg'),
  ]);

  // A drop on another window is that window's business alone.
  const editor = { label: 'album-editor', url: 'index.html#/album-editor?sessionId=drop', width: 1280, height: 860 };
  assert.equal((await desktop.invoke('shell:window.create', editor)).ok, true);
  await desktop.dropPaths('album-editor', [join(shoot, 'IMG_0001.JPG')]);
  await desktop.invoke('shell:window.close', { label: 'album-editor' });
  assert.equal((await desktop.events('drag-drop://drop')).length, 1);
});

test('a drag from another program over the window: passing through, then dropping', async () => {
  // Build the stand-in file manager and drag with the real pointer, through X's drag protocol.
  const helper = join(shoot, 'drag-source');
  const source = join(dirname(fileURLToPath(import.meta.url)), '..', 'lib', 'drag_source.c');
  const flags = spawnSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0'], { encoding: 'utf8' }).stdout.trim().split(/\s+/);
  const built = spawnSync('cc', [source, '-o', helper, ...flags], { encoding: 'utf8' });
  assert.equal(built.status, 0, built.stderr);
  const uris = ['file:///srv/shoot/first%20dance.jpg', 'file:///srv/shoot/Day%202/'];
  const files = spawn(helper, uris, { env: desktop.env });
  try {
    await desktop.exec(`window.__drags = [];
      for (const n of ['enter', 'over', 'leave', 'drop'])
        window.__PELGO__.listen('drag-drop://' + n, (p) => window.__drags.push([n, p]));
      return true;`);
    await sleep(1500); // the helper's window maps
    const main = (await desktop.invoke('shell:automation.window', { label: 'main' })).value;
    const pointer = (...args) => spawnSync('xdotool', args.map(String));
    const path = Array.from({ length: 11 }, (_, i) => [40 + ((main.x + 300 - 40) * i) / 10, 20 + ((main.y + 300 - 20) * i) / 10]);
    const drag = async (steps) => {
      pointer('mousemove', 40, 20);
      pointer('mousedown', 1);
      for (const [x, y] of steps) {
        pointer('mousemove', Math.round(x), Math.round(y));
        await sleep(60);
      }
      pointer('mouseup', 1);
      await sleep(1000);
      return desktop.exec('return window.__drags.splice(0)');
    };
    const kinds = (events) => [...new Set(events.map(([n]) => n))];
    const paths = ['/srv/shoot/first dance.jpg', '/srv/shoot/Day 2'];

    const passing = await drag([...path, ...path.slice().reverse()]);
    assert.deepEqual(kinds(passing), ['enter', 'over', 'leave']);
    assert.deepEqual(passing[0][1].paths, paths);

    const dropping = await drag(path);
    assert.deepEqual(kinds(dropping), ['enter', 'over', 'drop']);
    const [, drop] = dropping.at(-1);
    assert.deepEqual(drop.paths, paths);
    assert.ok(drop.position.x > 250 && drop.position.x < 350 && drop.position.y > 200 && drop.position.y < 300, JSON.stringify(drop));
    // The web view itself never saw the files: it is still on the interface's page.
    assert.equal(await desktop.exec('return location.href.startsWith("app://localhost/")'), true);
  } finally {
    files.kill();
  }
});

test('the automation drop refuses what no real drop carries', async () => {
  const cases = [
    [{ label: 'main', paths: [] }, '`paths` must name at least one file or folder'],
    [{ label: 'main', paths: ['photos/a.jpg'] }, "'photos/a.jpg' is not an absolute path"],
    [{ label: 'cover-editor', paths: [shoot] }, "no window 'cover-editor'"],
    [{ label: 'main', paths: [shoot], position: { x: 1.5, y: 2 } }, '`position` is an object with whole numbers `x` and `y`'],
  ];
  const entered = (await desktop.events('drag-drop://enter')).length;
  for (const [args, error] of cases) assert.deepEqual(await desktop.invoke('shell:automation.drop', args), { ok: false, error });
  assert.equal((await desktop.events('drag-drop://enter')).length, entered);
});

test('the badge count reaches the tray tooltip and the launcher entry', async () => {
  const monitor = spawn('dbus-monitor', ['--session', "type='signal',interface='com.canonical.Unity.LauncherEntry'"]);
  let heard = '';
  monitor.stdout.on('data', (chunk) => { heard += chunk; });
  try {
    // dbus-monitor loses its own name once it has become a monitor: from then on it hears all.
    await waitFor(() => heard.includes('member=NameLost'), 'dbus-monitor to start listening');
    assert.deepEqual(await desktop.invoke('shell:window.setBadgeCount', { count: 3 }), { ok: true, value: null });
    assert.equal((await desktop.invoke('shell:automation.tray', { action: 'inspect' })).value.tooltip, 'Pelgo (3)');
    await waitFor(() => /int64 3\b/.test(heard), 'the launcher update with count 3');
    assert.match(heard, /string "application:\/\/com\.pelgo\.desktop\.desktop"/);
    assert.match(heard, /"count-visible"\s+variant\s+boolean true/);

    await desktop.invoke('shell:window.setBadgeCount', { count: 0 });
    assert.equal((await desktop.invoke('shell:automation.tray', { action: 'inspect' })).value.tooltip, 'Pelgo');
    await waitFor(() => /"count-visible"\s+variant\s+boolean false/.test(heard), 'the launcher update that hides the count');

    const negative = await desktop.invoke('shell:window.setBadgeCount', { count: -1 });
    assert.equal(negative.ok, false);
  } finally {
    monitor.kill();
  }
});
