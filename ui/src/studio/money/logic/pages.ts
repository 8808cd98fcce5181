// Numbered pages of a list the service pages with `limit` and `skip`.

export interface PageWindow {
  /** 1-based numbers of the first and last row shown; 0 and 0 for an empty list. */
  first: number;
  last: number;
  /** At least 1. */
  pages: number;
}

export function pageWindow(count: number, page: number, size: number): PageWindow {
  const pages = Math.max(1, Math.ceil(count / size));
  if (count <= 0) return { first: 0, last: 0, pages };
  const first = page * size + 1;
  return { first, last: Math.min(count, first + size - 1), pages };
}

/** The page to show after a row of `page` (holding `rowsOnPage` rows) was deleted: a later page left empty steps back. */
export const pageAfterDelete = (page: number, rowsOnPage: number): number => (rowsOnPage <= 1 && page > 0 ? page - 1 : page);
