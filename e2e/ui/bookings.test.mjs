// Bookings in the real program on its embedded service, with the client in the system
// Chromium: a client and a booking with two packages, a 10 % discount, VAT and three
// installments made through the booking form; the invoice PDF saved to a chosen folder and
// e-mailed with the PDF attached; the client pays the first installment on the booking page;
// the studio's booking shows it settled and the next one due, the 20 % bucket and the
// collected figure grow.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium } from '../lib/browser.mjs';
import { outDir, waitFor } from '../lib/desktop.mjs';
import { serviceRequest, startSignedIn, endSignedIn } from '../lib/signed-in.mjs';

const person = { name: 'Funmi Ade', email: 'funmi@lumen.test', studioName: 'Funmi Studio' };
const env = { MESA_SHADER_CACHE_DISABLE: 'true' };
let desktop, service, token, browser;

const rest = (method, path, body) => serviceRequest(service, token, method, path, body);

const exists = (selector) => desktop.exec('return !!document.querySelector(arguments[0]);', [selector]);
const text = (selector) =>
  desktop.exec('const el = document.querySelector(arguments[0]); return el ? el.textContent : null;', [selector]);
const clickButton = (label, scope = 'body') =>
  desktop.exec(`const root = document.querySelector(arguments[1]);
    const b = root && [...root.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0] && !x.disabled);
    if (!b) return false; b.click(); return true;`, [label, scope]);
// Types into the dialog's control labelled `label` the way React sees typing.
const fill = (label, value) =>
  desktop.exec(`const l = [...document.querySelectorAll('[role=dialog] label')].find((x) => x.textContent.trim().startsWith(arguments[0]));
    const input = l && (l.control ?? l.querySelector('input, select'));
    if (!input) return false;
    const proto = input instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(input, arguments[1]);
    input.dispatchEvent(new Event(input instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
    return true;`, [label, value]);
const check = (label) =>
  desktop.exec(`const l = [...document.querySelectorAll('[role=dialog] .item-picker label')].find((x) => x.textContent.trim() === arguments[0]);
    if (!l) return false; l.querySelector('input').click(); return true;`, [label]);
const chooseMenuItem = (label) =>
  desktop.exec(`const i = [...document.querySelectorAll('[role=menuitem]')].find((x) => x.textContent.trim() === arguments[0]);
    if (!i) return false; i.click(); return true;`, [label]);
const press = (key) =>
  desktop.exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true, bubbles: true })); return true;`, [key]);


async function collected() {
  const today = new Date().toISOString().slice(0, 10);
  return (await rest('GET', `/money/dashboard?from=${today.slice(0, 8)}01&to=${today}`)).rangeCollected;
}

before(async () => {
  const home = mkdtempSync(join(tmpdir(), 'pelgo-e2e-bookings-'));
  ({ desktop, service, token } = await startSignedIn({ home, person, env }));
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await endSignedIn(desktop, service);
});

test('a priced booking is invoiced, e-mailed and paid by the client, and the studio sees the money arrive', async () => {
  // The rate card and a bucket rule exist in the studio's records (their screens are elsewhere).
  await rest('POST', '/services', { name: 'Wedding coverage', basePrice: 300000 });
  await rest('POST', '/services', { name: 'Engagement shoot', basePrice: 50000 });
  const bucket = await rest('POST', '/money/allocation-buckets', { name: 'Tax', color: '#6A9C89' });
  await rest('POST', '/money/allocation-rules',
    { bucket_id: bucket.id, amount_type: 'percentage', trigger: 'every_payment', value: 0.2, name: null, active: true });
  const collectedBefore = await collected();

  // The booking form: a new client, two packages, 10 % off, 7.5 % VAT, three installments.
  await press('2');
  await waitFor(() => clickButton('New booking'), 'the New booking button');
  await waitFor(() => fill('Client', '__new'), 'the client choice');
  await waitFor(() => fill('Client name', 'Amaka Obi'), 'the client name field');
  assert.ok(await fill('Client email', 'amaka@example.com'));
  assert.ok(await fill('Title', 'Obi wedding'));
  assert.ok(await fill('Date', '2027-03-20'));
  await waitFor(() => check('Wedding coverage'), 'the packages');
  assert.ok(await check('Engagement shoot'));
  assert.ok(await fill('Discount (%)', '10'));
  assert.ok(await fill('VAT rate (%)', '7.5'));
  assert.ok(await fill('Tax label', 'VAT'));
  assert.ok(await fill('Installments', '3'));
  await waitFor(async () => (await text('[data-testid=quote]'))?.includes('₦338,625'), 'the quoted total');
  await desktop.screenshot('ui-booking-form');
  assert.ok(await clickButton('Create booking', '[role=dialog]'));
  await waitFor(async () => (await text('[data-testid=booking-detail] h2')) === 'Obi wedding', 'the new booking to open', 20000);
  const { bookings } = await rest('GET', '/bookings?q=Obi');
  assert.equal(bookings.length, 1);
  const booking = bookings[0];
  assert.equal(booking.totalAmount, 338625);
  assert.equal(booking.paymentSchedule.length, 3);

  // The invoice PDF into a folder chosen through the (scripted) folder dialog; its bank transfer
  // comes from the client's booking page, which the interface reads across origins.
  await rest('PATCH', '/money/payment-settings', {
    manualPaymentMethod: 'bank', bankName: 'GTBank', bankAccountName: 'Funmi Studio Ltd', bankAccountNumber: '0123456789',
  });
  const folder = mkdtempSync(join(tmpdir(), 'pelgo-e2e-invoice-'));
  await desktop.answerNextDialog({ kind: 'open', paths: [folder] });
  await desktop.click('[data-testid=share-menu]');
  await waitFor(() => chooseMenuItem('Download invoice'), 'the Download invoice item');
  const pdf = join(folder, 'INV-0001.pdf');
  await waitFor(async () => {
    if (existsSync(pdf)) return true;
    const toast = await text('.toast-error');
    if (toast) throw new Error(toast);
    return false;
  }, 'the invoice PDF', 20000);
  const invoiceText = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
  // 350,000 of packages, 10 % off, 7.5 % VAT on the rest; a third of the total due first.
  for (const line of ['Wedding Coverage', 'Engagement Shoot', 'INV-0001', 'BILLED TO', 'Amaka Obi', 'SUBTOTAL', '350,000.00',
    'DISCOUNT (10%)', '35,000.00', 'VAT (7.5%)', '23,625.00', 'TOTAL', '338,625.00', 'INSTALLMENT 1 DUE (NGN)', '112,864.00',
    'UPCOMING PAYMENTS', 'Bank transfer', 'Account number: 0123456789']) {
    assert.ok(invoiceText.includes(line), `"${line}" in the invoice:\n${invoiceText}`);
  }

  // E-mailed to the client with the PDF attached.
  await desktop.click('[data-testid=share-menu]');
  await waitFor(() => chooseMenuItem('Email invoice'), 'the Email invoice item');
  const mail = await waitFor(async () => {
    const { messages } = await (await fetch(`${service}/__test/outbox?email=${person.email}`)).json();
    return messages.find((m) => m.channel === 'email' && m.recipients.includes('amaka@example.com'));
  }, 'the invoice e-mail in the outbox');
  assert.equal(mail.attachments.length, 1);
  assert.equal(mail.attachments[0].file_name, 'INV-0001.pdf');
  assert.equal(mail.attachments[0].content_type, 'application/pdf');

  // The client pays the first installment on the booking page, in a real browser.
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.goto(`${service}/b/${booking.bookingCode}`);
  await page.locator('[data-testid=invoice-card]', { hasText: 'Installment 1 due' }).waitFor();
  await page.screenshot({ path: join(outDir, 'site-booking-page.png'), fullPage: true });
  await page.getByRole('link', { name: 'View & pay' }).click();
  await page.locator('[data-testid=checkout]').waitFor();
  await page.getByLabel('Card number').fill('4242 4242 4242 4242');
  await page.getByLabel('Expiry').fill('12/39');
  await page.getByLabel('Security code').fill('123');
  await page.screenshot({ path: join(outDir, 'site-checkout.png'), fullPage: true });
  const first = 112864;
  await page.getByRole('button', { name: /^Pay / }).click();
  await page.locator('#result.ok').waitFor();
  assert.match(await page.locator('#result').textContent(), /Payment received/);
  await context.close();

  // Back in the program, live: the first installment settled, the second one next.
  await desktop.click('[data-testid=booking-detail] [role=tab]:nth-child(3)');
  await waitFor(() => desktop.exec(`const rows = [...document.querySelectorAll('[data-testid=schedule-row]')];
    return rows.length === 3 && rows[0].dataset.state === 'settled' && rows[1].dataset.state === 'next';`), 'the settled installment', 20000);
  assert.match(await text('[data-testid=next]'), /2 of 3/);
  await desktop.screenshot('ui-booking-paid');

  const { buckets } = await rest('GET', '/money/allocation-buckets');
  assert.equal(buckets[0].balance, Math.round(first * 0.2 * 100) / 100);
  assert.equal(await collected(), collectedBefore + first);
  rmSync(folder, { recursive: true, force: true });

  // An extra-deliverables invoice goes to Instagram as copied text; a handle of digits names no
  // account, so no message link opens.
  await rest('PATCH', `/clients/${booking.clientId._id ?? booking.clientId}`, { instagramHandle: '20481024' });
  await desktop.click('[data-testid=booking-detail] [role=tab]:nth-child(2)');
  await waitFor(() => clickButton('Add invoice'), 'the Add invoice button');
  await waitFor(() => fill('Label', 'Extra edits'), 'the extra invoice dialog');
  assert.ok(await fill('Price', '15000'));
  assert.ok(await clickButton('Save', '[role=dialog]'));
  await waitFor(() => exists('[aria-label="Share Extra edits"]'), 'the extra invoice', 20000);
  const [extra] = (await rest('GET', `/bookings/${booking._id}`)).booking.extraDeliverableInvoices;
  await desktop.click('[aria-label="Share Extra edits"]');
  await waitFor(() => exists('[role=menuitem]'), 'the extra invoice share menu');
  await desktop.screenshot('ui-extra-invoice-share');
  assert.ok(await chooseMenuItem('Instagram'));
  await waitFor(async () => (await text('.toast-success'))?.includes('Message copied — paste it in Instagram'), 'the copied message');
  const copied = (await desktop.invoke('shell:clipboard.readText')).value;
  assert.equal(copied, `Hi Amaka Obi,\n\nHere's an invoice for extra edits.\nExtra edits: ₦15,000.\n\n` +
    `View & pay: ${service}/b/${booking.bookingCode}?mode=extra&invoice=${extra.id}`);
});
