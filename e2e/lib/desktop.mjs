// Drives the real `pelgo` program through WebKitWebDriver. Run the tests inside
// `xvfb-run … dbus-run-session` (e2e/run does that): the program needs a display and a
// session bus for its single instance, tray and notifications.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const pelgoBinary = process.env.PELGO_BIN ?? join(root, 'build', 'pelgo');
export const outDir = join(root, 'e2e', 'out');

async function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

async function waitFor(check, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let lastError;
  while (Date.now() < end) {
    try {
      const value = await check();
      if (value) return value;
    } catch (e) {
      lastError = e;
    }
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
}

// One program instance with its own data, config and cache folders.
export class Desktop {
  static async start({ args = [], env = {}, home, binary = pelgoBinary } = {}) {
    const desktop = new Desktop();
    desktop.home = home ?? mkdtempSync(join(tmpdir(), 'pelgo-e2e-'));
    desktop.ownsHome = !home;
    desktop.env = {
      ...process.env,
      NO_AT_BRIDGE: '1',
      XDG_DATA_HOME: join(desktop.home, 'data'),
      XDG_CONFIG_HOME: join(desktop.home, 'config'),
      XDG_CACHE_HOME: join(desktop.home, 'cache'),
      ...env,
    };
    for (const dir of ['data', 'config', 'cache']) mkdirSync(join(desktop.home, dir), { recursive: true });
    desktop.binary = binary;
    desktop.port = await freePort();
    desktop.log = [];
    desktop.driver = spawn('WebKitWebDriver', [`--port=${desktop.port}`], { env: desktop.env, stdio: ['ignore', 'pipe', 'pipe'] });
    for (const stream of [desktop.driver.stdout, desktop.driver.stderr])
      stream.on('data', (chunk) => desktop.log.push(chunk.toString()));
    const base = `http://127.0.0.1:${desktop.port}`;
    desktop.base = base;
    await waitFor(async () => (await fetch(`${base}/status`)).ok, 'WebKitWebDriver');
    const created = await desktop.#request('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
        },
      },
    });
    desktop.session = created.sessionId;
    await waitFor(() => desktop.exec('return !!window.__PELGO__ && document.readyState === "complete"'), 'the page');
    return desktop;
  }

  async #request(method, path, body) {
    const response = await fetch(`${this.base}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const data = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(data.value ?? data)}`);
    return data.value;
  }

  // Runs a synchronous script in the page and returns its value.
  exec(script, args = []) {
    return this.#request('POST', `/session/${this.session}/execute/sync`, { script, args });
  }

  // A real pointer click on the first element the selector finds: menus that open on pointer
  // down do not open for a script's click().
  async click(selector) {
    const found = await this.#request('POST', `/session/${this.session}/element`, { using: 'css selector', value: selector });
    await this.#request('POST', `/session/${this.session}/element/${Object.values(found)[0]}/click`, {});
  }

  // Moves the session to the first window whose page answers `script` (a synchronous script)
  // with a true value: WebDriver sees each window's web view as a window of its own.
  async switchToWindow(script, args = []) {
    for (const handle of await this.#request('GET', `/session/${this.session}/window/handles`)) {
      await this.#request('POST', `/session/${this.session}/window`, { handle });
      if (await this.exec(script, args)) return handle;
    }
    throw new Error(`no window's page answers: ${script}`);
  }

  // Calls the bridge from the page: { ok, value } or { ok: false, error }.
  async invoke(command, args = {}) {
    return this.#request('POST', `/session/${this.session}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
        window.__PELGO__.invoke(arguments[0], arguments[1])
          .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
      args: [command, args],
    });
  }

  // Starts recording an event in the page; read it back with events(name).
  record(event) {
    return this.exec(
      `const name = arguments[0];
       window.__e2eEvents = window.__e2eEvents || {};
       window.__e2eEvents[name] = [];
       window.__PELGO__.listen(name, (payload) => window.__e2eEvents[name].push(payload));
       return true;`,
      [event],
    );
  }

  events(event) {
    return this.exec('return (window.__e2eEvents && window.__e2eEvents[arguments[0]]) || [];', [event]);
  }

  waitForEvents(event, count, timeoutMs = 10000) {
    return waitFor(async () => {
      const seen = await this.events(event);
      return seen.length >= count ? seen : null;
    }, `${count} "${event}" event(s)`, timeoutMs);
  }

  // Scripts the answer of the next native dialog; answers queue up, oldest first:
  // { kind: 'open', paths: [...] }, { kind: 'save', path }, { kind: 'message', button }, { kind: 'cancel' }.
  async answerNextDialog(answer) {
    const result = await this.invoke('shell:automation.dialog.answer', { answer });
    if (!result.ok) throw new Error(`dialog answer refused: ${result.error}`);
    return result.value;
  }

  // Drags these absolute paths over the window with this label and drops them, at `position`
  // ({ x, y } in the page's pixels) or in the middle of the page.
  async dropPaths(label, paths, position) {
    const result = await this.invoke('shell:automation.drop', { label, paths, ...(position ? { position } : {}) });
    if (!result.ok) throw new Error(`drop refused: ${result.error}`);
  }

  // Starts the program a second time with these arguments, as a user or the browser would.
  runSecond(args) {
    return spawnSync(this.binary, args, { env: this.env, encoding: 'utf8', timeout: 20000 });
  }

  async screenshot(name) {
    mkdirSync(outDir, { recursive: true });
    // Without accelerated compositing the driver's snapshot waits for the page's next paint,
    // which an idle page never makes: flicker one invisible pixel until the snapshot is taken.
    await this.exec(`const dot = document.createElement('div');
      dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0.01;pointer-events:none';
      document.documentElement.appendChild(dot);
      let n = 0;
      const tick = setInterval(() => { dot.style.background = n++ % 2 ? '#000' : '#fff'; }, 50);
      setTimeout(() => { clearInterval(tick); dot.remove(); }, 5000);
      return true;`);
    const png = await this.#request('GET', `/session/${this.session}/screenshot`);
    const path = join(outDir, `${name}.png`);
    writeFileSync(path, Buffer.from(png, 'base64'));
    return path;
  }

  // Ends the program at once with SIGKILL, as a crash or a power cut would: nothing of it runs
  // another instruction. Its folders stay, so Desktop.start({ home }) starts it again on them.
  async kill() {
    for (const pid of this.#programs()) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    await waitFor(() => this.#programs().length === 0, 'the killed program to be gone');
    this.session = null;
    this.driver?.kill('SIGKILL');
    this.driver?.stdout?.destroy();
    this.driver?.stderr?.destroy();
  }

  async stop() {
    if (this.session) {
      await Promise.race([this.#request('DELETE', `/session/${this.session}`).catch(() => {}), sleep(10000)]);
    }
    this.driver?.kill('SIGTERM');
    // A program that outlives its session would keep the driver's output pipes open and take
    // the next test's start as a second instance: end every process of this test's folders.
    for (let i = 0; i < 50 && this.#programs().length > 0; i += 1) {
      for (const pid of this.#programs()) {
        try {
          process.kill(pid, i < 25 ? 'SIGTERM' : 'SIGKILL');
        } catch {
          // already gone
        }
      }
      await sleep(200);
    }
    this.driver?.stdout?.destroy();
    this.driver?.stderr?.destroy();
    await sleep(200);
    if (this.ownsHome) rmSync(this.home, { recursive: true, force: true });
  }

  #programs() {
    const marker = `XDG_CONFIG_HOME=${this.env.XDG_CONFIG_HOME}\0`;
    const pids = [];
    for (const entry of readdirSync('/proc')) {
      if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
      try {
        if (`${readFileSync(`/proc/${entry}/environ`, 'latin1')}\0`.includes(marker)) pids.push(Number(entry));
      } catch {
        // ended meanwhile, or not ours to read
      }
    }
    return pids.filter((pid) => pid !== this.driver?.pid);
  }
}

export { waitFor };
