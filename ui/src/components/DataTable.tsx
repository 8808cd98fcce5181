// A table of records with sortable columns and one empty text.
import { useMemo, useState, type ReactNode } from "react";

export interface Column<T> {
  id: string;
  header: string;
  cell: (row: T) => ReactNode;
  /** Present when the column sorts; compares two rows ascending. */
  compare?: (a: T, b: T) => number;
  align?: "start" | "end";
}

export function DataTable<T>({
  rows,
  columns,
  rowKey,
  empty,
  label,
  onRowClick,
}: {
  rows: readonly T[];
  columns: readonly Column<T>[];
  rowKey: (row: T) => string;
  empty: string;
  label: string;
  onRowClick?: (row: T) => void;
}) {
  const [sort, setSort] = useState<{ id: string; dir: 1 | -1 } | null>(null);
  const sorted = useMemo(() => {
    const col = sort && columns.find((c) => c.id === sort.id);
    if (!sort || !col?.compare) return rows;
    const compare = col.compare;
    return [...rows].sort((a, b) => compare(a, b) * sort.dir);
  }, [rows, columns, sort]);
  const toggle = (id: string) => setSort((s) => (s?.id === id ? { id, dir: s.dir === 1 ? -1 : 1 } : { id, dir: 1 }));
  return (
    <table className="data-table" aria-label={label}>
      <thead>
        <tr>
          {columns.map((c) => {
            const dir = sort?.id === c.id ? (sort.dir === 1 ? "ascending" : "descending") : "none";
            return (
              <th key={c.id} scope="col" aria-sort={c.compare ? dir : undefined} className={c.align === "end" ? "end" : undefined}>
                {c.compare ? (
                  <button type="button" className="th-sort" onClick={() => toggle(c.id)}>
                    {c.header}
                  </button>
                ) : (
                  c.header
                )}
              </th>
            );
          })}
        </tr>
      </thead>
      <tbody>
        {sorted.length === 0 ? (
          <tr>
            <td colSpan={columns.length} className="muted empty-row">
              {empty}
            </td>
          </tr>
        ) : (
          sorted.map((row) => (
            <tr key={rowKey(row)} onClick={onRowClick ? () => onRowClick(row) : undefined} className={onRowClick ? "clickable" : undefined}>
              {columns.map((c) => (
                <td key={c.id} className={c.align === "end" ? "end" : undefined}>
                  {c.cell(row)}
                </td>
              ))}
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}
