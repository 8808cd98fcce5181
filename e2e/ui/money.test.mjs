// Money in the real program on its embedded service: a 20 % every-payment bucket made through
// the two-step dialog; a payment recorded through the service moves the dashboard's collected
// figure and fills the bucket; the month's report is saved as PDF + CSV into a folder chosen
// through the dialog, the PDF read with pdftotext and the CSV summed against the dashboard.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor } from '../lib/desktop.mjs';
import { serviceRequest, startSignedIn, endSignedIn } from '../lib/signed-in.mjs';

const person = { name: 'Tolu Ade', email: 'tolu@lumen.test', studioName: 'Tolu Studio' };
const env = { MESA_SHADER_CACHE_DISABLE: 'true' };
let desktop, service, token;

const rest = (method, path, body) => serviceRequest(service, token, method, path, body);

const text = (selector) =>
  desktop.exec('const el = document.querySelector(arguments[0]); return el ? el.textContent : null;', [selector]);
const clickButton = (label, scope = 'body') =>
  desktop.exec(`const root = document.querySelector(arguments[1]);
    const b = root && [...root.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0] && !x.disabled);
    if (!b) return false; b.click(); return true;`, [label, scope]);
const clickTab = (label) =>
  desktop.exec(`const t = [...document.querySelectorAll('[role=tab]')].find((x) => x.textContent.trim() === arguments[0]);
    if (!t) return false; t.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })); t.click(); return true;`, [label]);
// Types into the dialog's field with this label the way React hears it.
const fill = (label, value) =>
  desktop.exec(`const l = [...document.querySelectorAll('[role=dialog] label')].find((x) => x.textContent.trim() === arguments[0]);
    const input = l && document.getElementById(l.htmlFor);
    if (!input) return false;
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, arguments[1]);
    input.dispatchEvent(new Event('input', { bubbles: true })); return true;`, [label, value]);
// Opens the settings card whose title is `title`.
const openCard = (title) =>
  desktop.exec(`const c = [...document.querySelectorAll('.setting-card')].find((x) => x.querySelector('strong')?.textContent === arguments[0]);
    if (!c) return false; c.click(); return true;`, [title]);
const press = (key) =>
  desktop.exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true, bubbles: true })); return true;`, [key]);


before(async () => {
  const home = mkdtempSync(join(tmpdir(), 'pelgo-e2e-money-'));
  ({ desktop, service, token } = await startSignedIn({ home, person, env }));
});

after(async () => {
  await endSignedIn(desktop, service);
});

test('a recorded payment moves the collected figure and a 20 % bucket; the month report matches the dashboard', async () => {
  const { booking } = await rest('POST', '/bookings', {
    title: 'Obi wedding', client: { name: 'Ada Obi', email: 'ada.client@example.com' }, amounts: { clientTotal: 200000 }, depositPercent: 30,
  });
  const bookingId = booking._id ?? booking.id;

  await press('4');
  await waitFor(async () => (await text('[data-testid=tile-collected] .figure')) === '₦0', 'the empty dashboard', 20000);
  await desktop.screenshot('ui-money-dashboard-empty');

  // The bucket through the two-step dialog.
  await waitFor(() => clickTab('Set aside'), 'the Set aside tab');
  await waitFor(() => clickButton('Add bucket'), 'the Add bucket button');
  await waitFor(() => fill('Name', 'Rent'), 'the name field');
  assert.ok(await clickButton('Next', '[role=dialog]'));
  await waitFor(() => fill('Percentage', '20'), 'the percentage field');
  await waitFor(async () => (await text('[data-testid=rule-preview]')) ===
    'Example: a ₦100,000 payment sends ₦20,000 to “Rent”, on the every payment.', 'the preview sentence');
  await desktop.screenshot('ui-money-bucket-dialog');
  assert.ok(await clickButton('Create bucket', '[role=dialog]'));
  await waitFor(async () => (await text('[data-testid=bucket-rule]')) === '20% on every payment', 'the bucket with its rule');

  await rest('POST', `/bookings/${bookingId}/record-payment`, { type: 'deposit', amount: 60000, method: 'bank_transfer' });
  assert.ok(await clickButton('Refresh'));
  await waitFor(async () => (await text('[data-testid=bucket-balance]')) === '₦12,000', 'the bucket to fill', 20000);
  await waitFor(async () => (await text('[data-testid=activity-line]'))?.startsWith('From Ada Obi · Obi wedding'), 'the activity line');
  await desktop.screenshot('ui-money-buckets');
  await waitFor(() => clickTab('Overview'), 'the Overview tab');
  await waitFor(async () => (await text('[data-testid=tile-collected] .figure')) === '₦60,000', 'the collected figure', 20000);
  assert.equal(await text('[data-testid=tile-available] .figure'), '₦48,000');
  await desktop.screenshot('ui-money-dashboard');
  const collected = 60000;

  // This month's report into a folder chosen through the dialog.
  const folder = mkdtempSync(join(tmpdir(), 'pelgo-money-report-'));
  assert.ok(await clickButton('Export report', '.toolbar'));
  await waitFor(() => desktop.exec(`const l = [...document.querySelectorAll('[role=dialog] label')].find((x) => x.textContent.startsWith('Period'));
    const s = l && l.querySelector('select'); if (!s) return false;
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(s, 'this_month');
    s.dispatchEvent(new Event('change', { bubbles: true })); return true;`), 'the period select');
  await desktop.screenshot('ui-money-report-dialog');
  await desktop.answerNextDialog({ kind: 'open', paths: [folder] });
  assert.ok(await clickButton('Save PDF + CSV', '[role=dialog]'));
  await waitFor(() => readdirSync(folder).some((f) => f.startsWith('money-in-')) && readdirSync(folder).some((f) => f.endsWith('.pdf')),
    'the report files', 20000);
  const files = readdirSync(folder);
  const pdf = execFileSync('pdftotext', ['-layout', join(folder, files.find((f) => f.endsWith('.pdf'))), '-'], { encoding: 'utf8' });
  assert.match(pdf, /Money in/);
  assert.match(pdf, /60,000/);
  const rows = readFileSync(join(folder, files.find((f) => f.startsWith('money-in-'))), 'utf8').trim().split('\n').slice(1);
  const sum = rows.reduce((a, r) => a + Number(r.split(',').at(-1)), 0);
  assert.equal(sum, collected);
  rmSync(folder, { recursive: true, force: true });
  await waitFor(() => clickTab('Expenses'), 'the Expenses tab');
  await desktop.screenshot('ui-money-expenses');
});

test('the payment settings show the saved bank account masked, and the tax form its rate', async () => {
  await rest('PATCH', '/money/payment-settings', { manualPaymentMethod: 'bank', bankName: 'GTBank', bankAccountName: 'Tolu Studio', bankAccountNumber: '0123456789' });
  await rest('PATCH', '/money/tax-settings', { vat_rate: 7.5, tax_label: 'VAT' });
  await desktop.exec(`document.querySelector('.sidebar button[title="Settings"]').click(); return true;`);
  await waitFor(() => openCard('Payments & payouts'), 'the payments card');
  await waitFor(async () => (await text('[data-testid=payment-settings]'))?.includes('Leave blank to keep ••••6789'), 'the masked number');
  assert.ok(!(await text('[data-testid=payment-settings]')).includes('0123456789'));
  await desktop.screenshot('ui-money-payment-settings');
  assert.ok(await clickButton('← Studio settings'));
  await waitFor(() => openCard('Rate card & tax'), 'the rate card card');
  await waitFor(async () => (await text('[data-testid=tax-settings]'))?.includes('A 3hr package booked 3½hrs charges a full hour of overtime.'), 'the tax form');
  await desktop.screenshot('ui-money-tax-settings');
});

test('in a studio that employs them, a team member logs an expense that the studio sees as theirs', async () => {
  const post = async (path, body, bearer) => {
    const res = await fetch(`${service}${path}`, {
      method: 'POST', body: JSON.stringify(body),
      headers: { 'content-type': 'application/json', ...(bearer ? { authorization: `Bearer ${bearer}` } : {}) },
    });
    assert.ok(res.ok, `${path}: ${res.status}`);
    return res.json();
  };
  const owner = await post('/__test/accounts', { name: 'Ola', email: 'ola@studio.test', studioName: 'Ola Studio' });
  const invite = await post('/__test/invites', { ownerEmail: 'ola@studio.test', email: person.email, permissions: { canCreateExpenses: true } });
  await rest('POST', `/team-members/invites/${invite.id}/accept`);

  // The memberships reload when the window regains focus; then the switcher, in the expanded
  // sidebar, offers the studio.
  await desktop.exec(`window.dispatchEvent(new Event('focus'));
    document.querySelector('.sidebar button[title="Expand sidebar"]')?.click(); return true;`);
  await waitFor(() => desktop.exec(`const s = document.querySelector('select[aria-label=Workspace]');
    if (!s || ![...s.options].some((o) => o.value === arguments[0])) return false;
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(s, arguments[0]);
    s.dispatchEvent(new Event('change', { bubbles: true })); return true;`, [invite.id]), 'the workspace switcher');
  await waitFor(async () => { await press('7'); return !!(await text('.member-expenses')); }, 'the Expenses section', 20000);
  assert.match(await text('.member-expenses'), /What you've logged for Ola Studio\. Only you and the studio owner see these\./);

  await waitFor(() => clickButton('Add expense'), 'the Add expense button');
  await waitFor(() => fill('Description', 'Fuel to the venue'), 'the expense dialog');
  assert.ok(await fill('Amount', '12000'));
  assert.ok(await clickButton('Save', '[role=dialog]'));
  await waitFor(async () => (await text('[data-testid=expenses-total]')) === '₦12,000', 'the logged expense', 20000);
  await desktop.screenshot('ui-member-expenses');

  const studio = await (await fetch(`${service}/money/expenses`, { headers: { authorization: `Bearer ${owner.token}` } })).json();
  assert.deepEqual(studio.expenses.map((e) => [e.title, e.amount, e.logged_by_name]), [['Fuel to the venue', 12000, 'Tolu Ade']]);
});
