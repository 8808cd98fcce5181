// The page has the host's configuration with its bridge, and PELGO_STARTUP_TRACE=1 prints the
// start-up steps in order, with the page's own timings, until the first paint.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Desktop, waitFor } from '../lib/desktop.mjs';

// One program at a time: a second one would hand over to the first and end.
async function withProgram(env, body) {
  const desktop = await Desktop.start({ env });
  try {
    await body(desktop);
  } finally {
    await desktop.stop();
  }
}

const traceLines = (desktop) => desktop.log.join('').split('\n').filter((l) => l.startsWith('[startup]'));

test('the bridge carries the configuration that shell:app.config answers; no trace by default', () => withProgram({}, async (desktop) => {
  const asked = await desktop.invoke('shell:app.config');
  assert.equal(asked.ok, true);
  assert.match(asked.value.service_url, /^http:\/\/127\.0\.0\.1:\d+$/);
  assert.deepEqual(await desktop.exec('return window.__PELGO__.config'), asked.value);
  // Frozen: a page script cannot point the interface elsewhere.
  assert.equal(await desktop.exec(`'use strict';
    try { window.__PELGO__.config.service_url = 'http://elsewhere'; } catch { /* frozen */ }
    return window.__PELGO__.config.service_url`), asked.value.service_url);
  await waitFor(() => desktop.log.join('').includes('first paint (sign-in)'), 'the first paint');
  assert.deepEqual(traceLines(desktop), []);
}));

test('PELGO_STARTUP_TRACE=1 prints each step with its time, from main to the first paint', () => withProgram({ PELGO_STARTUP_TRACE: '1' }, async (desktop) => {
  await waitFor(() => traceLines(desktop).some((l) => l.endsWith('trace ends')), 'the end of the trace');
  const lines = traceLines(desktop);
  const steps = lines.map((l) => {
    const m = /^\[startup\] +(\d+\.\d) ms {2}(.+)$/.exec(l);
    assert.ok(m, `a trace line: ${l}`);
    return { at: Number(m[1]), what: m[2] };
  });
  const find = (what) => {
    const step = steps.find((s) => s.what.startsWith(what));
    assert.ok(step, `the trace has "${what}":\n${lines.join('\n')}`);
    return step;
  };
  // The host's own steps, in the order they happen.
  const order = ['main entry', 'GTK started', 'main window created', 'page load started', 'served /index.html',
    'page load finished', 'first paint of sign-in'].map(find);
  for (let i = 1; i < order.length; i++)
    assert.ok(order[i].at >= order[i - 1].at, `${order[i - 1].what} before ${order[i].what}`);
  // A bridge call at start-up, with how long it took; the page's marks, between load and paint.
  assert.match(find('bridge answer shell:store.get').what, /after \d+\.\d ms \(ran \d+\.\d ms\)$/);
  const script = find('page: interface script running');
  assert.ok(script.at > find('page load started').at && script.at < find('first paint of').at);
  find('page: first render');
  assert.equal(steps.at(-1).what, 'trace ends');
  // Nothing after the first paint: the calls the screen makes later are not traced.
  const count = lines.length;
  assert.equal((await desktop.invoke('shell:app.version')).ok, true);
  assert.equal(traceLines(desktop).length, count);
}));
