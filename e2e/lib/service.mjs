// Runs the stand-in studio service on its own (`pelgo-service --test-control`) in a fresh
// data folder, for checks of the web pages it serves, and talks JSON to it.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const serviceBinary = process.env.PELGO_SERVICE_BIN ?? join(root, 'build', 'service', 'pelgo-service');

export class StandaloneService {
  static async start(args = []) {
    const s = new StandaloneService();
    s.dataDir = mkdtempSync(join(tmpdir(), 'pelgo-site-'));
    s.process = spawn(serviceBinary, ['--data-dir', s.dataDir, '--port', '0', '--test-control', ...args], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    s.log = [];
    s.process.stderr.on('data', (chunk) => s.log.push(chunk.toString()));
    s.url = await new Promise((resolveUrl, reject) => {
      let out = '';
      s.process.stdout.on('data', (chunk) => {
        out += chunk.toString();
        const m = out.match(/listening on (http:\/\/\S+)/);
        if (m) resolveUrl(m[1]);
      });
      s.process.on('exit', (code) => reject(new Error(`pelgo-service ended (${code}): ${s.log.join('')}`)));
    });
    return s;
  }

  // JSON in and out; throws with the service's error text on anything but 2xx.
  async json(method, path, body, token) {
    const headers = {};
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (token) headers.Authorization = `Bearer ${token}`;
    const res = await fetch(this.url + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    const text = await res.text();
    if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${text}`);
    return text ? JSON.parse(text) : null;
  }

  async stop() {
    if (this.process.exitCode === null) {
      const ended = new Promise((r) => this.process.once('exit', r));
      this.process.kill('SIGTERM');
      await ended;
    }
    rmSync(this.dataDir, { recursive: true, force: true });
  }
}
