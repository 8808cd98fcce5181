// "Export money report": a period, the sections and filters, PDF and/or CSV into a chosen folder.
import { useState } from "react";
import { Dialog } from "../../../components/Dialog";
import { cacheKeys } from "../../../service/cache";
import { listClients } from "../../../service/endpoints/clients";
import { getMoneyReport, listExpenseCategories } from "../../../service/endpoints/money";
import { useServiceData } from "../../../service/data/useServiceData";
import { serviceMessage } from "../../../service/errors";
import { useToast } from "../../../lib/toast";
import { localToday } from "../../../lib/calendarDates";
import { PERIOD_LABELS, type ReportPeriod } from "../logic/periods";
import { initialReportForm, METHODS, reportQuery, SAVE_LABELS, SECTIONS, type ReportForm, type ReportFormat } from "../logic/reportForm";
import type { ExpenseScope } from "../logic/reportSums";
import { saveReportFiles } from "./saveReport";

const PERIODS: ReportPeriod[] = ["this_month", "last_month", "this_quarter", "ytd", "last_year", "custom"];
const FORMATS: [ReportFormat, string][] = [
  ["both", "PDF + CSV"],
  ["pdf", "PDF"],
  ["csv", "CSV"],
];
const SCOPES: [ExpenseScope, string][] = [
  ["all", "All"],
  ["studio", "Studio running costs"],
  ["job", "Job costs"],
];

const toggled = <T,>(list: T[], item: T): T[] => (list.includes(item) ? list.filter((x) => x !== item) : [...list, item]);

export function ReportDialog({ open, onOpenChange, today = localToday() }: { open: boolean; onOpenChange: (o: boolean) => void; today?: string }) {
  const [form, setForm] = useState<ReportForm>(initialReportForm);
  const [error, setError] = useState<string>();
  const [busy, setBusy] = useState(false);
  const toast = useToast();
  const categories = useServiceData(open ? cacheKeys.moneyCategories : null, () => listExpenseCategories());
  const clients = useServiceData(open ? cacheKeys.clientsList(500) : null, () => listClients({ limit: 500 }));
  const set = (change: Partial<ReportForm>) => {
    setError(undefined);
    setForm((f) => ({ ...f, ...change }));
  };
  const income = form.include.includes("income");
  const expenses = form.include.includes("expenses");

  const save = async () => {
    let query;
    try {
      query = reportQuery(form, today);
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
      return;
    }
    setBusy(true);
    try {
      const saved = await saveReportFiles(await getMoneyReport(query));
      if (saved) {
        toast(saved, "success");
        onOpenChange(false);
      }
    } catch (e) {
      toast(serviceMessage(e) ?? "Couldn't export the report", "error");
    } finally {
      setBusy(false);
    }
  };

  const sortedClients = [...(clients.data ?? [])].sort((a, b) => (a.name ?? "").localeCompare(b.name ?? ""));
  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title="Export money report"
      description="An accounting-ready record of what came in, went out and is still owed — cash basis, in your studio currency."
    >
      <form
        className="form report-form"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <label>
          Period
          <select value={form.period} onChange={(e) => set({ period: e.target.value as ReportPeriod })}>
            {PERIODS.map((p) => (
              <option key={p} value={p}>
                {p === "custom" ? "Custom" : PERIOD_LABELS[p]}
              </option>
            ))}
          </select>
        </label>
        {form.period === "custom" && (
          <div className="row">
            <input
              type="date"
              aria-label="Start"
              value={form.custom.from ?? ""}
              onChange={(e) => set({ custom: { ...form.custom, from: e.target.value || undefined } })}
            />
            <input
              type="date"
              aria-label="End"
              value={form.custom.to ?? ""}
              onChange={(e) => set({ custom: { ...form.custom, to: e.target.value || undefined } })}
            />
          </div>
        )}
        <fieldset className="choice">
          <legend>What to include</legend>
          {SECTIONS.map((sec) => (
            <label key={sec.id} className="check">
              <input type="checkbox" checked={form.include.includes(sec.id)} onChange={() => set({ include: toggled(form.include, sec.id) })} />
              <span>
                <strong>{sec.label}</strong> <span className="muted small">{sec.hint}</span>
              </span>
            </label>
          ))}
        </fieldset>
        {income && (
          <fieldset className="chips" aria-label="Payment methods">
            {METHODS.map(([id, label]) => (
              <button
                key={id}
                type="button"
                className={`chip ${form.methods.includes(id) ? "on" : ""}`}
                aria-pressed={form.methods.includes(id)}
                onClick={() => set({ methods: toggled(form.methods, id) })}
              >
                {label}
              </button>
            ))}
          </fieldset>
        )}
        {expenses && (
          <>
            {(categories.data ?? []).length > 0 && (
              <fieldset className="chips" aria-label="Expense categories">
                {(categories.data ?? []).map((c) => (
                  <button
                    key={c.id}
                    type="button"
                    className={`chip ${form.categories.includes(c.id) ? "on" : ""}`}
                    aria-pressed={form.categories.includes(c.id)}
                    onClick={() => set({ categories: toggled(form.categories, c.id) })}
                  >
                    {c.name}
                  </button>
                ))}
              </fieldset>
            )}
            <label>
              Expenses
              <select value={form.scope} onChange={(e) => set({ scope: e.target.value as ExpenseScope })}>
                {SCOPES.map(([id, label]) => (
                  <option key={id} value={id}>
                    {label}
                  </option>
                ))}
              </select>
            </label>
          </>
        )}
        <label>
          Client
          <select value={form.clientId} onChange={(e) => set({ clientId: e.target.value })}>
            <option value="">All clients</option>
            {sortedClients.map((c) => (
              <option key={c._id} value={c._id}>
                {c.name}
              </option>
            ))}
          </select>
        </label>
        <fieldset className="choice row">
          <legend>Format</legend>
          {FORMATS.map(([id, label]) => (
            <label key={id}>
              <input type="radio" name="report-format" checked={form.format === id} onChange={() => set({ format: id })} /> {label}
            </label>
          ))}
        </fieldset>
        {error && (
          <p className="field-error" role="alert">
            {error}
          </p>
        )}
        <div className="dialog-actions">
          <button type="button" className="btn ghost" onClick={() => onOpenChange(false)}>
            Cancel
          </button>
          <button type="submit" className="btn primary" disabled={busy}>
            {SAVE_LABELS[form.format]}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
