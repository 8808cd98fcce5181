// Cold start signed in: makes a home whose program is signed in to a studio on its embedded
// service and has shown its Dashboard once (as a program that was used before), then runs
// startup_bench with it, so the Dashboard start is measured against the same bare-window floor
// as the sign-in screen.
//   xvfb-run -a dbus-run-session node bench/startup/signed-in.mjs [runs]
// STARTUP_BENCH names the benchmark binary (default build/bench/startup/startup_bench).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Desktop, waitFor } from '../../e2e/lib/desktop.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const bench = process.env.STARTUP_BENCH ?? join(root, 'build', 'bench', 'startup', 'startup_bench');
const runs = process.argv[2] ?? '5';
const home = mkdtempSync(join(tmpdir(), 'pelgo-startup-signed-in-'));
const person = { name: 'Ada Obi', email: 'ada@lumen.test', studioName: 'Lumen Studio', studioLocation: 'Lagos', onboardingCompleted: true };

try {
  const desktop = await Desktop.start({ args: ['--service-test-control'], home });
  const service = (await desktop.invoke('shell:app.config')).value.service_url;
  const res = await fetch(`${service}/__test/accounts`, {
    method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(person),
  });
  if (res.status !== 201) throw new Error(`cannot make the studio: ${res.status} ${await res.text()}`);
  const account = await res.json();
  const stored = await desktop.invoke('shell:store.set', {
    key: 'auth_tokens', value: { token: account.token, refreshToken: account.refresh_token },
  });
  if (!stored.ok) throw new Error(stored.error);
  await desktop.exec('location.reload()');
  await waitFor(() => desktop.exec('return !!document.querySelector(\'[data-screen="dashboard"]\') && !!localStorage.getItem("pelgo_last_profile")'),
    'the Dashboard');
  await new Promise((r) => setTimeout(r, 1500));  // local storage reaches its file
  await desktop.stop();
  await waitFor(() => fetch(`${service}/health`).then(() => false, () => true), 'the program to exit');
  const run = spawnSync(bench, [runs, '--signed-in', home], { stdio: 'inherit' });
  process.exitCode = run.status ?? 1;
} finally {
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
}
