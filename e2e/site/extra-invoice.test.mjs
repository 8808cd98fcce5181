// An extra-deliverables invoice paid from the link the desktop shares, in the system Chromium:
// the booking page opens on that invoice, "View & pay" leads to its checkout, the simulated
// card pays it, the studio's rows read it paid and the link then shows the receipt state.
// Screenshots go to e2e/out/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageShot, startStudioSite, stopStudioSite } from '../lib/studio-site.mjs';

let service, browser, studio;

const shot = (page, name) => pageShot(page, name, { fullPage: true });

before(async () => ({ service, browser, studio } = await startStudioSite()));
after(() => stopStudioSite({ service, browser }));

test('the client opens the shared extra invoice link and pays it by card', async () => {
  const { booking } = await service.json('POST', '/bookings', {
    title: 'Hopper wedding', client: { name: 'Grace Hopper', email: 'grace@example.com' }, amounts: { clientTotal: 250000 },
  }, studio);
  const id = booking.id ?? booking._id;
  const code = booking.booking_code ?? booking.bookingCode;
  const { event } = await service.json('POST', `/bookings/${id}/events`, { title: 'Ceremony' }, studio);
  await service.json('POST', '/__test/gallery-files', { galleryId: event.id ?? event._id, kind: 'extra', photos: 3 });
  await service.json('POST', `/bookings/${id}/publish`, {}, studio);
  const { invoice } = await service.json('POST', `/bookings/${id}/extra-deliverable-invoices`, { label: 'Raw files', price: 15000 }, studio);

  // As the desktop builds it: the extra-deliverables booking link, then the invoice.
  const link = `${service.url}/b/${encodeURIComponent(code)}?mode=extra&invoice=${encodeURIComponent(invoice.id)}`;
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  const page = await context.newPage();
  assert.equal((await page.goto(link)).status(), 200);
  const card = page.getByTestId('extra-invoice-card');
  await card.waitFor();
  const shown = await card.innerText();
  for (const part of ['Raw files', '₦15,000', 'Ceremony · 3 files']) assert.ok(shown.includes(part), `${part} in ${shown}`);
  await shot(page, 'site-extra-invoice');

  await card.getByRole('link', { name: 'View & pay' }).click();
  await page.getByTestId('checkout').waitFor();
  await page.getByLabel('Card number').fill('4242 4242 4242 4242');
  await page.getByLabel('Expiry').fill('12/39');
  await page.getByLabel('Security code').fill('123');
  await shot(page, 'site-extra-invoice-checkout');
  await page.getByRole('button', { name: 'Pay ₦15,000' }).click();
  await page.getByText('Payment received — ₦15,000. Thank you!').waitFor();

  const { booking: after } = await service.json('GET', `/bookings/${id}`, undefined, studio);
  const row = after.extraDeliverableInvoices.find((i) => i.id === invoice.id);
  assert.equal(row.paid, true);
  assert.equal(row.method, 'card');
  assert.equal(after.amountPaid, 0, 'the booking\'s own invoice is untouched');

  await page.goto(link);
  await card.waitFor();
  const receipt = await card.innerText();
  assert.ok(receipt.includes(`Paid on ${row.paidAt.slice(0, 10)}`), receipt);
  assert.equal(await card.getByRole('link', { name: 'View & pay' }).count(), 0);
  await card.getByRole('link', { name: 'View receipt' }).waitFor();
  await shot(page, 'site-extra-invoice-paid');
  await context.close();
});
