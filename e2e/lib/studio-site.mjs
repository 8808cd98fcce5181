// What every test file of the client pages starts with: a standalone service holding one studio
// account, and the system Chromium, started before the file's tests and stopped after them.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium } from './browser.mjs';
import { outDir } from './desktop.mjs';
import { StandaloneService } from './service.mjs';

// A started site: { service, browser, studio } (the studio's token).
export async function startStudioSite() {
  const service = await StandaloneService.start();
  try {
    const { token: studio } = await service.json('POST', '/__test/accounts', {
      name: 'Lumen', email: 'studio@example.com', studioName: 'Lumen Studio',
    });
    // Playwright gives the browser a fresh profile of its own.
    const browser = await launchChromium();
    return { service, browser, studio };
  } catch (e) {
    await service.stop();  // a start that fails half-way leaves nothing running
    throw e;
  }
}

export async function stopStudioSite({ service, browser }) {
  await browser?.close();
  await service?.stop();
}

// A screenshot of a client page into e2e/out, to look at.
export async function pageShot(page, name, { fullPage = false } = {}) {
  mkdirSync(outDir, { recursive: true });
  await page.screenshot({ path: join(outDir, `${name}.png`), fullPage });
}
