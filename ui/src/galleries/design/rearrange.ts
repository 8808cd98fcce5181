// Moves of the designer's "Rearrange" mode over the list of file names.

/** One photo dragged over another: the two change places. */
export function swap(order: readonly string[], dragged: string, over: string): string[] {
  const a = order.indexOf(dragged);
  const b = order.indexOf(over);
  if (a < 0 || b < 0 || a === b) return [...order];
  const next = [...order];
  next[a] = over;
  next[b] = dragged;
  return next;
}

/**
 * The selected photos, in their order, moved as one block in front of `over`. Over a
 * member of the block nothing changes.
 */
export function moveBlock(order: readonly string[], selected: ReadonlySet<string>, over: string): string[] {
  if (selected.has(over) || !order.includes(over)) return [...order];
  const block = order.filter((n) => selected.has(n));
  const rest = order.filter((n) => !selected.has(n));
  const at = rest.indexOf(over);
  return [...rest.slice(0, at), ...block, ...rest.slice(at)];
}

export const sameOrder = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((n, i) => n === b[i]);
