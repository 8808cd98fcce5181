// The system Chromium that checks the client pages, started the same way by every test file.
import { chromium } from 'playwright-core';

export const chromiumBinary = process.env.PELGO_CHROMIUM ?? '/usr/lib/chromium/chromium';

export function launchChromium() {
  return chromium.launch({
    executablePath: chromiumBinary,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run'],
  });
}
