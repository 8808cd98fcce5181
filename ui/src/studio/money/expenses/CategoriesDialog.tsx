// Expense categories: add, rename, recolour and delete.
import { useState } from "react";
import { Confirm, Dialog } from "../../../components/Dialog";
import { cacheKeys } from "../../../service/cache";
import { createExpenseCategory, deleteExpenseCategory, updateExpenseCategory, type ExpenseCategory } from "../../../service/endpoints/money";
import { useMutation } from "../../../service/data/useMutation";
import { s } from "../../../lib/plural";
import { PALETTE } from "../logic/palette";
import { ColourPicker } from "../buckets/ColourPicker";
import { expensesChanged } from "./expensesChanged";

export function deleteCategoryText(c: ExpenseCategory): string {
  const n = c.usage_count ?? 0;
  return n > 0 ? `Delete “${c.name}”? ${n} expense${s(n)} will keep its amount but lose this category.` : `Delete “${c.name}”?`;
}

export function CategoriesDialog({ open, onOpenChange, categories }: { open: boolean; onOpenChange: (o: boolean) => void; categories: ExpenseCategory[] }) {
  const mutate = useMutation();
  const [name, setName] = useState("");
  const [color, setColor] = useState(PALETTE[4]!.color);
  const [deleting, setDeleting] = useState<ExpenseCategory>();
  const change = (send: () => Promise<ExpenseCategory[]>, optimistic?: (list: ExpenseCategory[]) => ExpenseCategory[]) =>
    mutate<ExpenseCategory[], ExpenseCategory[]>({
      key: cacheKeys.moneyCategories,
      ...(optimistic ? { optimistic: (list) => optimistic(list ?? []) } : {}),
      send,
      invalidate: expensesChanged,
      failure: "Could not save category",
    });
  const add = async () => {
    const trimmed = name.trim();
    if (!trimmed) return;
    const result = await change(() => createExpenseCategory({ name: trimmed, color }));
    if (result.ok) setName("");
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title="Categories" description="Group expenses so you can filter and report by type.">
      <ul className="plain-list">
        {categories.map((c) => (
          <li key={c.id} className="row" data-testid="category-row">
            <ColourPicker
              value={c.color ?? ""}
              label={`Colour of ${c.name}`}
              onChange={(v) =>
                void change(
                  () => updateExpenseCategory(c.id, { color: v }),
                  (l) => l.map((x) => (x.id === c.id ? { ...x, color: v } : x)),
                )
              }
            />
            <input
              aria-label={`Name of ${c.name}`}
              defaultValue={c.name}
              className="grow"
              onBlur={(e) => {
                const v = e.target.value.trim();
                if (v && v !== c.name)
                  void change(
                    () => updateExpenseCategory(c.id, { name: v }),
                    (l) => l.map((x) => (x.id === c.id ? { ...x, name: v } : x)),
                  );
              }}
            />
            <button type="button" className="btn ghost small" onClick={() => setDeleting(c)}>
              Delete
            </button>
          </li>
        ))}
      </ul>
      <form
        className="row"
        onSubmit={(e) => {
          e.preventDefault();
          void add();
        }}
      >
        <ColourPicker value={color} label="Colour" onChange={setColor} />
        <input aria-label="New category" placeholder="New category" value={name} onChange={(e) => setName(e.target.value)} className="grow" />
        <button type="submit" className="btn" disabled={!name.trim()}>
          Add
        </button>
      </form>
      <Confirm
        open={deleting !== undefined}
        onOpenChange={(o) => !o && setDeleting(undefined)}
        title="Delete category"
        danger
        message={deleting ? deleteCategoryText(deleting) : ""}
        confirmLabel="Delete"
        onConfirm={() => {
          const c = deleting;
          if (c)
            void change(
              () => deleteExpenseCategory(c.id),
              (l) => l.filter((x) => x.id !== c.id),
            );
        }}
      />
    </Dialog>
  );
}
