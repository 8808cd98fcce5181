// Picking packages or add-ons with their quantities.
import type { SoldItem } from "./createRequest";

export function ItemPicker({
  label,
  offered,
  chosen,
  onChange,
}: {
  label: string;
  offered: { _id: string; name: string; price: number }[];
  chosen: SoldItem[];
  onChange: (items: SoldItem[]) => void;
}) {
  const toggle = (o: { _id: string; name: string; price: number }, on: boolean) =>
    onChange(on ? [...chosen, { id: o._id, name: o.name, price: o.price, quantity: 1 }] : chosen.filter((c) => c.id !== o._id));
  return (
    <fieldset className="item-picker">
      <legend>{label}</legend>
      {offered.map((o) => {
        const item = chosen.find((c) => c.id === o._id);
        return (
          <div key={o._id} className="row">
            <label>
              <input type="checkbox" checked={item !== undefined} onChange={(e) => toggle(o, e.target.checked)} /> {o.name}
            </label>
            {item && (
              <input
                type="number"
                min={0}
                step="any"
                aria-label={`Quantity of ${o.name}`}
                value={item.quantity}
                onChange={(e) => onChange(chosen.map((c) => (c.id === o._id ? { ...c, quantity: Number(e.target.value) } : c)))}
              />
            )}
          </div>
        );
      })}
    </fieldset>
  );
}
