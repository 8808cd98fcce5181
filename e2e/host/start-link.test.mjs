// A program started by a pelgo:// link can ask for that link.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Desktop } from '../lib/desktop.mjs';

test('the link that started the program is available to the interface', async () => {
  const desktop = await Desktop.start({ args: ['pelgo://invite?token=t-1'] });
  try {
    assert.deepEqual(await desktop.invoke('shell:deeplink.getCurrent'), { ok: true, value: ['pelgo://invite?token=t-1'] });
  } finally {
    await desktop.stop();
  }
});
