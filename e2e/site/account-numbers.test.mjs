// The studio's bank account on the client's pages in the system Chromium: set in full through
// the payment settings, it is named on the checkout with its number masked, and the full
// number is nowhere in the booking page, the checkout, the extras page or the booking's JSON.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { StandaloneService } from '../lib/service.mjs';
import { outDir } from '../lib/desktop.mjs';

const chromiumBinary = process.env.PELGO_CHROMIUM ?? '/usr/lib/chromium/chromium';
const ACCOUNT = '0123456789';
let service, browser, studio;

before(async () => {
  service = await StandaloneService.start();
  ({ token: studio } = await service.json('POST', '/__test/accounts', {
    name: 'Lumen', email: 'studio@example.com', studioName: 'Lumen Studio',
  }));
  browser = await chromium.launch({
    executablePath: chromiumBinary,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run'],
  });
});

after(async () => {
  await browser?.close();
  await service?.stop();
});

// Digits only, so "0123 456 789" or "0123-456789" in a page would count too.
const digitsOf = (text) => text.replace(/\D/g, '');

test('client pages never carry the full account number, only its masked form', async () => {
  const settings = await service.json('PATCH', '/money/payment-settings', {
    manualPaymentMethod: 'bank', bankName: 'GTBank', bankAccountName: 'Lumen Studio Ltd', bankAccountNumber: '0123 456 789',
  }, studio);
  assert.equal(settings.bankAccountNumberMasked, '••••6789');
  assert.ok(!JSON.stringify(settings).includes(ACCOUNT));

  const { booking } = await service.json('POST', '/bookings', {
    title: 'Hopper wedding', client: { name: 'Grace Hopper', email: 'grace@example.com' },
    amounts: { clientTotal: 250000 }, depositPercent: 40,
  }, studio);
  const id = booking.id ?? booking._id;
  await service.json('POST', `/bookings/${id}/extra-deliverable-invoices`, { label: 'Extra edits', price: 15000 }, studio);
  const { booking_url: link } = await service.json('POST', `/bookings/${id}/share-invoice`, {}, studio);
  const code = booking.booking_code ?? booking.bookingCode;

  const context = await browser.newContext({ viewport: { width: 1100, height: 900 } });
  const page = await context.newPage();
  const pages = [link, `${service.url}/b/${code}`, `${service.url}/b/${code}/pay`, `${service.url}/b/${code}?mode=extra`];
  for (const address of pages) {
    const res = await page.goto(address);
    assert.ok(res.status() < 500, `${address}: ${res.status()}`);
    const html = await page.content();
    assert.ok(!digitsOf(html).includes(ACCOUNT), `${address} carries the full account number`);
  }

  // The checkout names the account so the client knows where the money goes.
  await page.goto(`${service.url}/b/${code}/pay`);
  await page.getByLabel('Bank transfer').check();
  const bank = page.getByTestId('bank-details');
  await bank.waitFor();
  const shown = await bank.innerText();
  for (const part of ['GTBank', 'Lumen Studio Ltd', '••••6789']) assert.ok(shown.includes(part), `${part} in ${shown}`);
  mkdirSync(outDir, { recursive: true });
  await page.screenshot({ path: join(outDir, 'site-checkout-bank-transfer.png'), fullPage: true });

  const json = await (await fetch(`${service.url}/b/${code}`, { headers: { Accept: 'application/json' } })).text();
  assert.ok(!digitsOf(json).includes(ACCOUNT), 'the booking JSON carries the full account number');
  await context.close();
});
