// One colour of the palette, as a row of swatches.
import { PALETTE } from "../logic/palette";

export function ColourPicker({ value, onChange, label }: { value: string; onChange: (color: string) => void; label: string }) {
  return (
    <span className="swatches" role="radiogroup" aria-label={label}>
      {PALETTE.map((p) => (
        <button
          key={p.color}
          type="button"
          role="radio"
          aria-checked={value.toUpperCase() === p.color}
          aria-label={p.name}
          title={p.name}
          className="swatch-btn"
          style={{ background: p.color }}
          onClick={() => onChange(p.color)}
        />
      ))}
    </span>
  );
}
