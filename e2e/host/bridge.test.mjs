// The bridge answers only the interface's own page in the top frame: the window never
// navigates to another page, and a frame cannot call a command.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { setTimeout as sleep } from 'node:timers/promises';
import { Desktop } from '../lib/desktop.mjs';

let desktop;
let server;
before(async () => {
  server = createServer((req, res) => {
    res.setHeader('content-type', 'text/html');
    res.end('<!doctype html><p>a page from elsewhere</p>');
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  desktop = await Desktop.start();
});
after(async () => {
  await desktop?.stop();
  server?.close();
});

test('a navigation to an http page is refused', async () => {
  const outside = `http://127.0.0.1:${server.address().port}/`;
  await desktop.exec('window.__before = true; location.href = arguments[0]; return true;', [outside]);
  await sleep(1000);
  assert.match(await desktop.exec('return location.href'), /^app:\/\/localhost\//);
  assert.equal(await desktop.exec('return window.__before === true && !!window.__PELGO__'), true);
});

test('a frame cannot call a command, the top frame can', async () => {
  const posted = await desktop.exec(`
    const frame = document.createElement('iframe');
    document.body.append(frame);
    const handler = frame.contentWindow.webkit.messageHandlers.pelgo;
    handler.postMessage({ id: 900001, cmd: 'shell:store.set', args: { key: 'from-frame', value: 1 } });
    handler.postMessage({ id: 900002, cmd: 'shell:store.set', args: { key: 'from-frame', value: 2 }, token: '' });
    return true;`);
  assert.equal(posted, true);
  // Nor a script in the top frame that goes around the bridge.
  await desktop.exec(`window.webkit.messageHandlers.pelgo.postMessage(
    { id: 900003, cmd: 'shell:store.set', args: { key: 'around-bridge', value: 3 } }); return true;`);
  await sleep(500);
  assert.deepEqual(await desktop.invoke('shell:store.get', { key: 'from-frame' }), { ok: true, value: null });
  assert.deepEqual(await desktop.invoke('shell:store.get', { key: 'around-bridge' }), { ok: true, value: null });
  assert.deepEqual(await desktop.invoke('shell:store.set', { key: 'from-top', value: 4 }), { ok: true, value: null });
  assert.deepEqual(await desktop.invoke('shell:store.get', { key: 'from-top' }), { ok: true, value: 4 });
});
