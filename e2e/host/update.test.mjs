// Self-update in the real program: the feed is read, and a package that is not signed by
// the build's update key is refused and never installed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { randomBytes } from 'node:crypto';
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Desktop, pelgoBinary } from '../lib/desktop.mjs';

function foreignSignature() {
  const line = Buffer.concat([Buffer.from('ED'), randomBytes(8), randomBytes(64)]).toString('base64');
  const text = `untrusted comment: signature\n${line}\ntrusted comment: t\n${randomBytes(64).toString('base64')}\n`;
  return Buffer.from(text).toString('base64');
}

test('an update signed by another key is offered but refused at install', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'pelgo-update-'));
  const binary = join(dir, 'pelgo');
  copyFileSync(pelgoBinary, binary);
  const original = readFileSync(binary);
  const server = createServer((req, res) => {
    const base = `http://127.0.0.1:${server.address().port}`;
    if (req.url === '/updater/latest.json') {
      res.setHeader('content-type', 'application/json');
      res.end(JSON.stringify({
        version: '9.9.9',
        notes: 'Everything faster',
        pub_date: '2026-12-01T00:00:00Z',
        platforms: { 'linux-x86_64': { url: `${base}/pelgo-9.9.9`, signature: foreignSignature() } },
      }));
    } else if (req.url === '/pelgo-9.9.9') {
      res.end(randomBytes(300000));
    } else {
      res.statusCode = 404;
      res.end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const desktop = await Desktop.start({
    binary,
    env: { PELGO_UPDATE_ENDPOINT: `http://127.0.0.1:${server.address().port}/updater/latest.json` },
  });
  try {
    const check = await desktop.invoke('shell:updater.check');
    assert.deepEqual(check.value, {
      available: true, current_version: '0.5.3', version: '9.9.9', notes: 'Everything faster', date: '2026-12-01T00:00:00Z',
    });
    await desktop.record('updater://progress');
    const install = await desktop.invoke('shell:updater.downloadAndInstall');
    assert.deepEqual(install, { ok: false, error: 'the update was refused: the signature was made with a different key' });
    assert.ok(original.equals(readFileSync(binary)), 'the program file is unchanged');
    const progress = await desktop.events('updater://progress');
    assert.equal(progress[0].event, 'Started');
    assert.ok(!progress.some((p) => p.event === 'Finished'));
  } finally {
    await desktop.stop();
    server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
