// Window state survives Quit: moved and resized, or hidden in the tray, quit, started again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Desktop, waitFor } from '../lib/desktop.mjs';

// Quits from the tray and waits until the program (with its embedded service) is gone.
async function quit(desktop) {
  const service = (await desktop.invoke('shell:app.config')).value.service_url;
  desktop.invoke('shell:automation.tray', { action: 'quit' }).catch(() => {});
  await waitFor(() => fetch(`${service}/health`).then(() => false, () => true), 'the program to exit');
  await desktop.stop();
}

const geometry = async (desktop) => {
  const { x, y, width, height } = (await desktop.invoke('shell:automation.window', { label: 'main' })).value;
  return { x, y, width, height };
};

test('the main window comes back where and as large as it was when the program quit', async () => {
  const home = mkdtempSync(join(tmpdir(), 'pelgo-e2e-geometry-'));
  let desktop = await Desktop.start({ home });
  try {
    const window = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Pelgo$'], { encoding: 'utf8' })
      .trim().split('\n')[0];
    execFileSync('xdotool', ['windowsize', window, '900', '600']);
    execFileSync('xdotool', ['windowmove', window, '70', '40']);
    const moved = await waitFor(async () => {
      const g = await geometry(desktop);
      return g.width === 900 && g.height === 600 && g.x === 70 && g.y === 40 ? g : null;
    }, 'the window to move and resize');

    await quit(desktop);
    const saved = JSON.parse(readFileSync(join(home, 'config', 'com.pelgo.desktop', '.window-state.json'), 'utf8'));
    assert.deepEqual({ x: saved.main.x, y: saved.main.y, width: saved.main.width, height: saved.main.height }, moved);

    desktop = await Desktop.start({ home });
    assert.deepEqual(await waitFor(async () => {
      const g = await geometry(desktop);
      return g.width === moved.width && g.x === moved.x ? g : null;
    }, 'the restored geometry'), moved);
    assert.equal((await desktop.invoke('shell:automation.window', { label: 'main' })).value.visible, true);

    // Hidden in the tray at Quit: the next start stays in the tray until asked.
    assert.equal((await desktop.invoke('shell:automation.tray', { action: 'click' })).value.visible, false);
    await quit(desktop);
    desktop = await Desktop.start({ home });
    assert.equal((await desktop.invoke('shell:automation.window', { label: 'main' })).value.visible, false);
    assert.equal((await desktop.invoke('shell:automation.tray', { action: 'click' })).value.visible, true);
    assert.deepEqual(await geometry(desktop), moved);
  } finally {
    await desktop.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
  }
});
