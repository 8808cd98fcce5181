// Tabs with arrow-key movement between them.
import * as RadixTabs from "@radix-ui/react-tabs";
import type { ReactNode } from "react";

export interface Tab<K extends string> {
  id: K;
  label: string;
  badge?: ReactNode;
  content: ReactNode;
}

export function Tabs<K extends string>({ tabs, value, onChange, label }: { tabs: Tab<K>[]; value: K; onChange: (id: K) => void; label: string }) {
  return (
    <RadixTabs.Root
      value={value}
      onValueChange={(v) => {
        const tab = tabs.find((t) => t.id === v);
        if (tab) onChange(tab.id);
      }}
    >
      <RadixTabs.List className="tabs" aria-label={label}>
        {tabs.map((t) => (
          <RadixTabs.Trigger key={t.id} value={t.id} className="tab">
            {t.label}
            {t.badge !== undefined && <span className="badge">{t.badge}</span>}
          </RadixTabs.Trigger>
        ))}
      </RadixTabs.List>
      {tabs.map((t) => (
        <RadixTabs.Content key={t.id} value={t.id} className="tab-panel">
          {t.content}
        </RadixTabs.Content>
      ))}
    </RadixTabs.Root>
  );
}
