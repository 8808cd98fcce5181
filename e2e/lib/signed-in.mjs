// The interface tests' program, signed in to a new studio account on its embedded service: the
// account's tokens are stored and the program started again, as after a sign-in in an earlier run.
import { rmSync } from 'node:fs';
import assert from 'node:assert/strict';
import { Desktop, waitFor } from './desktop.mjs';

const args = ['--service-test-control'];

const serviceOf = async (desktop) => (await desktop.invoke('shell:app.config')).value.service_url;

/** Stops the program and waits until its embedded service has gone too. */
export async function stopProgram(desktop, service) {
  await desktop.stop();
  await waitFor(() => fetch(`${service}/health`).then(() => false, () => true), 'the program to exit');
}

// The end of a file started with startSignedIn: the program stopped and its home removed.
export async function endSignedIn(desktop, service) {
  if (!desktop) return;
  await stopProgram(desktop, service);
  rmSync(desktop.home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
}

/** Returns the running program, its service address and the account's token. */
export async function startSignedIn({ home, person, env = { MESA_SHADER_CACHE_DISABLE: 'true' }, studioLocation = 'Lagos' }) {
  let desktop = await Desktop.start({ args, env, home });
  let service = await serviceOf(desktop);
  const res = await fetch(`${service}/__test/accounts`, {
    method: 'POST', headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ ...person, studioLocation, onboardingCompleted: true }),
  });
  assert.equal(res.status, 201);
  const account = await res.json();
  assert.ok((await desktop.invoke('shell:store.set', {
    key: 'auth_tokens', value: { token: account.token, refreshToken: account.refresh_token },
  })).ok);
  await stopProgram(desktop, service);
  desktop = await Desktop.start({ args, env, home });
  service = await serviceOf(desktop);
  const shown = () => desktop.exec('const el = document.querySelector("[data-testid=user-name]"); return el ? el.textContent : null;');
  await waitFor(async () => (await shown()) === person.studioName, 'the signed-in shell', 30000);
  return { desktop, service, token: account.token };
}

/** A JSON request to the service as the signed-in studio; refusals throw with the answer. */
export async function serviceRequest(service, token, method, path, body) {
  const res = await fetch(`${service}${path}`, {
    method,
    headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${text}`);
  return text ? JSON.parse(text) : null;
}
