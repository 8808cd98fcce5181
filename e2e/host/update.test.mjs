// Self-update in the real program: the feed is read, a package that is not signed by the
// update key is refused and never installed, and an installed one is what the restart runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { randomBytes } from 'node:crypto';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Desktop, pelgoBinary, waitFor } from '../lib/desktop.mjs';

function foreignSignature() {
  const line = Buffer.concat([Buffer.from('ED'), randomBytes(8), randomBytes(64)]).toString('base64');
  const text = `untrusted comment: signature\n${line}\ntrusted comment: t\n${randomBytes(64).toString('base64')}\n`;
  return Buffer.from(text).toString('base64');
}

// Serves a feed announcing 9.9.9 with `pkg` signed by `signature` (Base64 of its file).
async function serveFeed(pkg, signature) {
  const server = createServer((req, res) => {
    const base = `http://127.0.0.1:${server.address().port}`;
    if (req.url === '/updater/latest.json') {
      res.setHeader('content-type', 'application/json');
      res.end(JSON.stringify({
        version: '9.9.9',
        notes: 'Everything faster',
        pub_date: '2026-12-01T00:00:00Z',
        platforms: { 'linux-x86_64': { url: `${base}/pelgo-9.9.9`, signature } },
      }));
    } else if (req.url === '/pelgo-9.9.9') {
      res.end(pkg);
    } else {
      res.statusCode = 404;
      res.end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return server;
}

const feedAddress = (server) => `http://127.0.0.1:${server.address().port}/updater/latest.json`;

test('an update signed by another key is offered but refused at install', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'pelgo-update-'));
  const binary = join(dir, 'pelgo');
  copyFileSync(pelgoBinary, binary);
  const original = readFileSync(binary);
  const server = await serveFeed(randomBytes(300000), foreignSignature());
  const desktop = await Desktop.start({ binary, env: { PELGO_UPDATE_ENDPOINT: feedAddress(server) } });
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

test('an installed update replaces the program file and is what the restart runs', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'pelgo-update-'));
  const binary = join(dir, 'pelgo');
  copyFileSync(pelgoBinary, binary);
  // The "new build": a program that writes down how it was started.
  const marker = join(dir, 'new-build-ran');
  const pkg = join(dir, 'pelgo-9.9.9');
  writeFileSync(pkg, `#!/bin/sh\nprintf '%s\\n' "$0" "$@" > '${marker}'\n`);
  execFileSync('minisign', ['-G', '-W', '-p', join(dir, 'key.pub'), '-s', join(dir, 'key.sec')], { stdio: 'ignore' });
  execFileSync('minisign', ['-S', '-s', join(dir, 'key.sec'), '-m', pkg, '-t', 'version:9.9.9', '-x', `${pkg}.minisig`],
    { stdio: 'ignore' });
  const base64 = (file) => readFileSync(file).toString('base64');
  const server = await serveFeed(readFileSync(pkg), base64(`${pkg}.minisig`));
  const desktop = await Desktop.start({
    binary,
    env: { PELGO_UPDATE_ENDPOINT: feedAddress(server), PELGO_UPDATE_PUBKEY: base64(join(dir, 'key.pub')) },
  });
  try {
    assert.deepEqual(await desktop.invoke('shell:updater.downloadAndInstall'), { ok: true, value: null });
    assert.ok(readFileSync(binary).equals(readFileSync(pkg)), 'the package is installed over the program file');
    // The restart replaces the process: no answer comes back.
    desktop.invoke('shell:process.restart').catch(() => {});
    const lines = (await waitFor(() => existsSync(marker) && readFileSync(marker, 'utf8'), 'the new build to run'))
      .trim().split('\n');
    assert.equal(lines[0], binary);
    assert.ok(lines.includes('--automation'));
  } finally {
    await desktop.stop();
    server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
