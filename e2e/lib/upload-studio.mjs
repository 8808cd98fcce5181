// A studio for upload trials: the stand-in service running on its own, so that it outlives
// the program, keeps its address and its faults across restarts of the program, with one
// client, booking and empty gallery; a program signed in to it with its own home and its own
// temporary folder; and photos generated for the test.
import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { Desktop, waitFor } from './desktop.mjs';
import { StandaloneService } from './service.mjs';

const run = promisify(execFile);

export const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// `count` JPEGs of `width` × `height`, each with its own colours and number, in a new folder.
export async function makePhotos(count, { width = 1600, height = 1067, prefix = 'IMG' } = {}) {
  const folder = mkdtempSync(join(tmpdir(), 'pelgo-photos-'));
  const names = Array.from({ length: count }, (_, i) => `${prefix}_${String(i + 1).padStart(4, '0')}.jpg`);
  let next = 0;
  const worker = async () => {
    while (next < names.length) {
      const i = next++;
      const hue = (i * 47) % 360;
      await run('convert', ['-limit', 'thread', '1', '-size', `${width}x${height}`, `gradient:hsl(${hue},70%,40%)-hsl(${(hue + 120) % 360},60%,70%)`,
        '-font', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', '-fill', 'white', '-pointsize', '120', '-annotate', '+80+200', `#${i + 1}`, '-quality', '90', join(folder, names[i])]);
    }
  };
  await Promise.all(Array.from({ length: 6 }, worker));
  return { folder, names };
}

export class UploadStudio {
  static async start({ title = 'Ceremony' } = {}) {
    const studio = new UploadStudio();
    studio.service = await StandaloneService.start();
    const account = await studio.service.json('POST', '/__test/accounts', {
      name: 'Tola Ade', email: 'tola@lens.test', studioName: 'Tola Lens', onboardingCompleted: true,
    });
    studio.token = account.token;
    const { client } = await studio.rest('POST', '/clients', { name: 'Amara Eze', email: 'amara@example.com' });
    studio.bookingTitle = 'Eze wedding';
    const { booking } = await studio.rest('POST', '/bookings', { title: studio.bookingTitle, clientId: client.id, eventDate: '2026-10-03' });
    const { event } = await studio.rest('POST', `/bookings/${booking.id}/events`, { title });
    studio.galleryId = event.id ?? event._id;

    studio.home = mkdtempSync(join(tmpdir(), 'pelgo-e2e-uploads-'));
    studio.temp = join(studio.home, 'tmp');
    mkdirSync(studio.temp);
    const data = join(studio.home, 'data', 'com.pelgo.desktop');
    mkdirSync(data, { recursive: true });
    studio.storeFile = join(data, 'pelgo-data.json');
    writeFileSync(studio.storeFile, JSON.stringify({
      auth_tokens: { token: account.token, refreshToken: account.refresh_token },
      skip_upload_confirm: true,
    }));
    return studio;
  }

  rest(method, path, body) {
    return this.service.json(method, path, body, this.token);
  }

  // Starts the program on the studio's home (again, after a kill) and waits for the signed-in shell.
  async startProgram() {
    this.desktop = await Desktop.start({
      home: this.home,
      env: { PELGO_SERVICE_URL: this.service.url, TMPDIR: this.temp, MESA_SHADER_CACHE_DISABLE: 'true' },
    });
    await waitFor(() => this.desktop.exec('return !!document.querySelector("[data-testid=user-name]");'), 'the signed-in shell', 30000);
    return this.desktop;
  }

  // A value of the program's key-value store, read from its file as the program left it.
  stored(key) {
    try {
      return JSON.parse(readFileSync(this.storeFile, 'utf8'))[key];
    } catch {
      return undefined; // between writes the file is replaced whole; read again
    }
  }

  // What is in the program's temporary export folder.
  tempFiles() {
    const folder = join(this.temp, 'pelgo_uploads');
    return existsSync(folder) ? readdirSync(folder) : [];
  }

  async openGallery() {
    const d = this.desktop;
    await d.exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: '1', ctrlKey: true, bubbles: true })); return true;`);
    await waitFor(() => d.exec(`const c = [...document.querySelectorAll('.gallery-card')].find((x) => x.textContent.includes(arguments[0]));
      const b = c && c.querySelector('button'); if (!b) return false; b.click(); return true;`, [this.bookingTitle]), 'the gallery card');
    await waitFor(() => d.exec('return !!document.querySelector("[data-testid=upload-drop-zone]");'), 'the gallery drop zone');
  }

  // Drops the folder on the open gallery and sends it as `type` ("Review" or "Delivery").
  async dropAs(folder, type) {
    const d = this.desktop;
    await d.dropPaths('main', [folder]);
    await waitFor(() => d.exec(`const card = [...document.querySelectorAll('[role=dialog] [role=radio]')].find((b) => b.textContent.trim().startsWith(arguments[0]));
      if (!card) return false; card.click(); return card.getAttribute('aria-checked') === 'true';`, [type]), `the ${type} card`);
    await waitFor(() => d.exec(`const b = [...document.querySelectorAll('[role=dialog] button')].find((x) => x.textContent.trim() === 'Continue' && !x.disabled);
      if (!b) return false; b.click(); return true;`), 'Continue');
  }

  // The gallery's records of one list ("files", "edited_files", "extra_files").
  async galleryFiles(list) {
    return (await this.rest('GET', `/selections/${this.galleryId}`))[list] ?? [];
  }

  // The stored object's bytes, through a read address as the gallery site would use.
  async objectBytes(key) {
    const { url } = await this.service.json('POST', '/__test/presign', { method: 'GET', key });
    const res = await fetch(url);
    if (!res.ok) throw new Error(`GET ${key}: ${res.status}`);
    return Buffer.from(await res.arrayBuffer());
  }

  // True once the upload in the store has ended: its session and pick forgotten, every entry completed.
  uploadEnded(count) {
    const queue = this.stored('upload_queue');
    const files = (queue?.files ?? []).filter((e) => !e.isProof);
    return this.stored('upload_session_params') == null && this.stored('upload_pending_pick') == null
      && files.length === count && files.every((e) => e.status === 'completed');
  }

  // Lines the program wrote to standard error that contain `text`.
  logLines(text) {
    return this.desktop.log.join('').split('\n').filter((l) => l.includes(text));
  }

  async stop() {
    await this.desktop?.stop();
    await this.service?.stop();
    rmSync(this.home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
  }
}
