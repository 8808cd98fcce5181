// Reports: export one now, and the monthly e-mail of last month's report.
import { useState } from "react";
import { ErrorState, LoadingState } from "../../../components/states";
import { cacheKeys } from "../../../service/cache";
import { emailMoneyReport, getReportSettings, updateReportSettings, type ReportSettings } from "../../../service/endpoints/money";
import { useMutation } from "../../../service/data/useMutation";
import { useServiceData } from "../../../service/data/useServiceData";
import { useToast } from "../../../lib/toast";
import { monthLabel } from "../logic/periods";
import { addRecipient, MAX_RECIPIENTS } from "../logic/reportRecipients";

export const sentText = (period: string, recipients: string[]): string =>
  `${monthLabel(period)} report sent to ${recipients.length === 1 ? recipients[0] : `${recipients.length} people`}`;

export function MonthlyEmail({ onExport }: { onExport: () => void }) {
  const { data, loading, reload } = useServiceData(cacheKeys.moneyReportSettings, () => getReportSettings());
  const mutate = useMutation();
  const toast = useToast();
  const [typed, setTyped] = useState("");
  const [error, setError] = useState<string>();
  const [sending, setSending] = useState(false);

  const save = (change: Partial<Pick<ReportSettings, "enabled" | "recipients">>) =>
    mutate<ReportSettings, ReportSettings>({
      key: cacheKeys.moneyReportSettings,
      optimistic: (s) => ({ ...(s ?? { enabled: false, recipients: [] }), ...change }),
      send: () => updateReportSettings(change),
      failure: "Couldn't save email settings",
    });

  if (loading) return <LoadingState />;
  if (!data) return <ErrorState error="Could not load report settings" onRetry={reload} />;
  const month = data.last_month;

  const add = () => {
    const next = addRecipient(data.recipients, typed, data.owner_email);
    if (next.error) return setError(next.error);
    setTyped("");
    if (next.recipients !== data.recipients) void save({ recipients: next.recipients });
  };

  const send = async () => {
    if (!month) return;
    setSending(true);
    const result = await mutate({ send: () => emailMoneyReport(month), invalidate: reload, failure: "Couldn't send the report" });
    setSending(false);
    if (result.ok) toast(sentText(result.value.period || month, result.value.recipients), "success");
  };

  return (
    <div className="reports-panel">
      <section className="card money-card">
        <h3>Export money report</h3>
        <p className="muted">An accounting-ready record of what came in, went out and is still owed — cash basis, in your studio currency.</p>
        <div>
          <button type="button" className="btn primary" onClick={onExport}>
            Export report
          </button>
        </div>
      </section>
      <section className="card money-card" data-testid="monthly-email">
        <label className="row switch-row">
          <input type="checkbox" role="switch" checked={data.enabled} onChange={(e) => void save({ enabled: e.target.checked })} />
          <span className="grow">
            <strong>Email me last month's report</strong>
            <span className="muted small block">On the 1st of every month, the PDF and CSVs arrive as attachments</span>
          </span>
        </label>
        <h4>Also send to</h4>
        <ul className="plain-list">
          {data.recipients.map((r) => (
            <li key={r} className="row">
              <span className="grow">{r}</span>
              <button
                type="button"
                className="btn ghost small"
                aria-label={`Remove ${r}`}
                onClick={() => void save({ recipients: data.recipients.filter((x) => x !== r) })}
              >
                Remove
              </button>
            </li>
          ))}
        </ul>
        {data.recipients.length < MAX_RECIPIENTS && (
          <form
            className="row"
            onSubmit={(e) => {
              e.preventDefault();
              add();
            }}
          >
            <input
              type="text"
              inputMode="email"
              aria-label="Email address"
              placeholder="accountant@example.com"
              className="grow"
              value={typed}
              onChange={(e) => {
                setTyped(e.target.value);
                setError(undefined);
              }}
            />
            <button type="submit" className="btn" disabled={!typed.trim()}>
              Add
            </button>
          </form>
        )}
        {error && (
          <p className="field-error" role="alert">
            {error}
          </p>
        )}
        <div className="row">
          {month && (
            <button type="button" className="btn" disabled={sending} onClick={() => void send()}>
              Send {monthLabel(month)} now
            </button>
          )}
          <span className="muted small">{data.last_sent_period ? `Last sent: ${monthLabel(data.last_sent_period)}` : "Not sent yet"}</span>
        </div>
      </section>
    </div>
  );
}
