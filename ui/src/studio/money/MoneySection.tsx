// The Money section: the period's figures, expenses, money set aside and reports.
import { useState } from "react";
import { Tabs } from "../../components/Tabs";
import { invalidateMoney } from "../../service/cache";
import type { RouteTo } from "../../shell/navigation/routes";
import { useToast } from "../../lib/toast";
import { BucketsPanel } from "./buckets/BucketsPanel";
import { Dashboard } from "./dashboard/Dashboard";
import { PeriodPicker, usePeriod } from "./dashboard/PeriodPicker";
import { ExpensesPanel } from "./expenses/ExpensesPanel";
import { MonthlyEmail } from "./reports/MonthlyEmail";
import { ReportDialog } from "./reports/ReportDialog";
import "./money.css";

type MoneyTab = "overview" | "expenses" | "buckets" | "reports";

export function MoneySection({ route }: { route: RouteTo<"money"> }) {
  const period = usePeriod();
  const toast = useToast();
  // A route naming a booking opens that booking's expenses.
  const [tab, setTab] = useState<MoneyTab>(route.bookingId ? "expenses" : "overview");
  const [exporting, setExporting] = useState(false);
  const refresh = () => {
    invalidateMoney();
    toast("Money refreshed", "success");
  };
  return (
    <div className="money" data-testid="section-money">
      <div className="toolbar">
        <h1>Money</h1>
        <PeriodPicker period={period} />
        <button type="button" className="btn ghost" onClick={refresh}>
          Refresh
        </button>
        <button type="button" className="btn" onClick={() => setExporting(true)}>
          Export report
        </button>
      </div>
      {period.range instanceof Error ? (
        <p className="field-error" role="alert">
          {period.range.message}
        </p>
      ) : null}
      <Tabs
        label="Money"
        value={tab}
        onChange={setTab}
        tabs={[
          { id: "overview", label: "Overview", content: period.range instanceof Error ? null : <Dashboard range={period.range} rangeLabel={period.label} /> },
          {
            id: "expenses",
            label: "Expenses",
            content: period.range instanceof Error ? null : <ExpensesPanel range={period.range} bookingId={route.bookingId} />,
          },
          { id: "buckets", label: "Set aside", content: <BucketsPanel /> },
          { id: "reports", label: "Reports", content: <MonthlyEmail onExport={() => setExporting(true)} /> },
        ]}
      />
      <ReportDialog open={exporting} onOpenChange={setExporting} />
    </div>
  );
}
