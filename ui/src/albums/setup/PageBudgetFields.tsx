// Page budget and target photo count, with the pages a target needs when it does not fit.
import { useState } from "react";
import { pagesForPhotos, photosForPages } from "../screens/capacity";

export interface PageBudget {
  maxPages: number;
  photoCount?: number;
}

const MAX_PAGES = 200;

export function PageBudgetFields({ value, onChange }: { value: PageBudget; onChange: (next: PageBudget) => void }) {
  // The typed text is kept as typed; the budget follows it once it is a usable page count.
  const [pagesText, setPagesText] = useState(String(value.maxPages));
  const needsPages = value.photoCount !== undefined && value.photoCount > photosForPages(value.maxPages) ? pagesForPhotos(value.photoCount) : null;
  const typePages = (text: string) => {
    setPagesText(text);
    const typed = Math.round(Number(text));
    if (typed >= 2) onChange({ ...value, maxPages: Math.min(typed, MAX_PAGES) });
  };
  return (
    <>
      <label>
        Pages <input type="number" min={2} max={MAX_PAGES} value={pagesText} onChange={(e) => typePages(e.target.value)} />
      </label>
      <label>
        Photos{" "}
        <input
          type="number"
          min={1}
          placeholder="Any"
          value={value.photoCount ?? ""}
          onChange={(e) => onChange({ ...value, photoCount: e.target.value ? Math.max(1, Math.round(Number(e.target.value))) : undefined })}
        />
      </label>
      {needsPages !== null && (
        <span className="warning">
          {value.photoCount} photos need {needsPages} pages
        </span>
      )}
    </>
  );
}
