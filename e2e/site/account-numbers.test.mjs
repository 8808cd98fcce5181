// The studio's two bank accounts on the client's pages in the system Chromium. The collection
// account is where clients pay, so the checkout's bank transfer names it in full; the payout
// account is the studio's own and appears in no client page or JSON. The studio's settings
// answer carries both masked only.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageShot, startStudioSite, stopStudioSite } from '../lib/studio-site.mjs';

const COLLECTION = '0123456789';
const PAYOUT = '9876543210';
let service, browser, studio;

before(async () => ({ service, browser, studio } = await startStudioSite()));
after(() => stopStudioSite({ service, browser }));

// Digits only, so "9876 543 210" or "9876-543210" in a page would count too.
const digitsOf = (text) => text.replace(/\D/g, '');

test('clients see the collection account in full and the payout account nowhere', async () => {
  // A first payout destination needs no e-mailed code.
  const settings = await service.json('PATCH', '/money/payment-settings', {
    manualPaymentMethod: 'bank', bankName: 'GTBank', bankAccountName: 'Lumen Studio Ltd', bankAccountNumber: '0123 456 789',
    payoutMethod: 'bank', payoutBankCode: '057', payoutBankAccountName: 'Lumen Owner', payoutBankAccountNumber: '9876-543-210',
  }, studio);
  assert.equal(settings.bankAccountNumberMasked, '••••6789');
  assert.equal(settings.payoutBankAccountNumberMasked, '••••3210');
  const settingsDigits = digitsOf(JSON.stringify(await service.json('GET', '/money/payment-settings', undefined, studio)));
  for (const number of [COLLECTION, PAYOUT]) assert.ok(!settingsDigits.includes(number), `the settings carry ${number}`);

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
    assert.ok(!digitsOf(await page.content()).includes(PAYOUT), `${address} carries the payout account number`);
  }

  // The checkout's bank transfer names the account the client pays into.
  await page.goto(`${service.url}/b/${code}/pay`);
  await page.getByLabel('Bank transfer').check();
  const bank = page.getByTestId('bank-details');
  await bank.waitFor();
  const shown = await bank.innerText();
  for (const part of ['GTBank', 'Lumen Studio Ltd', COLLECTION]) assert.ok(shown.includes(part), `${part} in ${shown}`);
  assert.ok(!shown.includes('••••'), shown);
  await pageShot(page, 'site-checkout-bank-transfer', { fullPage: true });

  const res = await fetch(`${service.url}/b/${code}`, { headers: { Accept: 'application/json' } });
  const json = await res.text();
  assert.equal(JSON.parse(json).booking.manualPayment.bank.bankAccountNumber, COLLECTION);
  assert.ok(!digitsOf(json).includes(PAYOUT), 'the booking JSON carries the payout account number');
  await context.close();
});
