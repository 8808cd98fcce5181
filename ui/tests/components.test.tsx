import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { AmountInput } from "../src/components/AmountInput";
import { DataTable } from "../src/components/DataTable";
import { Confirm } from "../src/components/Dialog";
import { mapServiceError } from "../src/components/Form";
import { VirtualList } from "../src/components/Virtual";
import { ApiError } from "../src/service/errors";
import { formatMoney, setCurrencyCode } from "../src/lib/money";
import { installFakeHost } from "./support/fakeHost";

afterEach(cleanup);

describe("confirm dialog", () => {
  function Harness({ onConfirm }: { onConfirm: () => Promise<void> }) {
    const [open, setOpen] = useState(false);
    return (
      <>
        <button onClick={() => setOpen(true)}>Delete gallery</button>
        <Confirm
          open={open}
          onOpenChange={setOpen}
          title="Delete gallery?"
          message="The client's link stops working."
          confirmLabel="Delete"
          danger
          onConfirm={onConfirm}
        />
      </>
    );
  }

  it("keeps focus inside, closes on Escape, and gives focus back to the opener", async () => {
    const user = userEvent.setup();
    render(<Harness onConfirm={async () => {}} />);
    const opener = screen.getByRole("button", { name: "Delete gallery" });
    await user.click(opener);
    const dialog = await screen.findByRole("dialog", { name: "Delete gallery?" });
    expect(dialog.contains(document.activeElement)).toBe(true);
    for (let i = 0; i < 4; i++) {
      await user.tab();
      expect(dialog.contains(document.activeElement)).toBe(true);
    }
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(opener));
  });

  it("stays open with the refusal's message when confirming fails, and closes when it succeeds", async () => {
    const user = userEvent.setup();
    let refuse = true;
    render(
      <Harness
        onConfirm={async () => {
          if (refuse) throw new Error("Gallery is published");
        }}
      />,
    );
    await user.click(screen.getByRole("button", { name: "Delete gallery" }));
    await user.click(await screen.findByRole("button", { name: "Delete" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Gallery is published");
    refuse = false;
    await user.click(screen.getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });
});

describe("service errors on form fields", () => {
  const rules = [
    { field: "email" as const, code: "EMAIL_TAKEN" },
    { field: "studioName" as const, match: /studio name/i },
  ];
  it.each([
    ["by code", new ApiError("That address is in use", 409, { code: "EMAIL_TAKEN" }), { fields: { email: "That address is in use" }, form: null }],
    ["by words", new ApiError("Studio name is too long", 422), { fields: { studioName: "Studio name is too long" }, form: null }],
    ["unclaimed: the form's message", new ApiError("Slow down", 429), { fields: {}, form: "Slow down" }],
    ["no words from the service: the fixed text", new ApiError("API error 500", 500), { fields: {}, form: "Could not save" }],
    ["offline: the fixed text", new TypeError("Failed to fetch"), { fields: {}, form: "Could not save" }],
  ])("%s", (_, error, expected) => {
    expect(mapServiceError(error, rules, "Could not save")).toEqual(expected);
  });
});

describe("amounts", () => {
  function Harness() {
    const [value, setValue] = useState<number | undefined>(undefined);
    return (
      <>
        <AmountInput symbol="₦" label="Deposit" value={value} onChange={setValue} />
        <output>{value === undefined ? "none" : String(value)}</output>
      </>
    );
  }

  it.each([
    ["12,345.678", "12,345.67", "12345.67"],
    ["1.2.3", "1.23", "1.23"],
    ["₦ 4500", "4,500", "4500"],
    ["12.", "12.", "12"],
    ["abc", "", "none"],
  ])("typing %s shows %s and holds %s", async (typed, shown, value) => {
    installFakeHost();
    const user = userEvent.setup();
    render(<Harness />);
    const input = screen.getByLabelText("Deposit");
    await user.type(input, typed);
    expect((input as HTMLInputElement).value).toBe(shown);
    expect(screen.getByRole("status").textContent).toBe(value);
  });

  it("writes a negative amount with the sign before the symbol", () => {
    setCurrencyCode("NGN");
    expect([formatMoney(-100), formatMoney(-1250.5, "USD"), formatMoney(0)]).toEqual(["-₦100", "-$1,250.5", "₦0"]);
  });
});

describe("virtual list and data table", () => {
  it("draws only the rows in view out of thousands", () => {
    // jsdom lays nothing out: give the scroller the height of a window.
    for (const prop of ["offsetHeight", "clientHeight"] as const) {
      Object.defineProperty(HTMLElement.prototype, prop, { configurable: true, get: () => 400 });
    }
    const items = Array.from({ length: 5000 }, (_, i) => `photo-${i}.jpg`);
    render(<VirtualList label="Photos" items={items} rowHeight={40} itemKey={(s) => s} renderItem={(s) => <span>{s}</span>} />);
    const rows = screen.getAllByRole("listitem");
    expect(rows.length).toBeGreaterThan(0);
    expect(rows.length).toBeLessThan(50);
    expect(rows[0]?.textContent).toBe("photo-0.jpg");
  });

  it("sorts by a column both ways and shows the empty text without rows", () => {
    const rows = [
      { id: "a", name: "Ada", total: 300 },
      { id: "b", name: "Bola", total: 100 },
      { id: "c", name: "Chi", total: 200 },
    ];
    const columns = [
      { id: "name", header: "Client", cell: (r: (typeof rows)[number]) => r.name },
      {
        id: "total",
        header: "Total",
        cell: (r: (typeof rows)[number]) => String(r.total),
        compare: (a: (typeof rows)[number], b: (typeof rows)[number]) => a.total - b.total,
      },
    ];
    const { rerender } = render(<DataTable label="Clients" rows={rows} columns={columns} rowKey={(r) => r.id} empty="No clients yet" />);
    const names = () =>
      screen
        .getAllByRole("row")
        .slice(1)
        .map((r) => r.firstChild?.textContent);
    fireEvent.click(screen.getByRole("button", { name: "Total" }));
    expect(names()).toEqual(["Bola", "Chi", "Ada"]);
    fireEvent.click(screen.getByRole("button", { name: "Total" }));
    expect(names()).toEqual(["Ada", "Chi", "Bola"]);
    expect(screen.getByRole("columnheader", { name: "Total" }).getAttribute("aria-sort")).toBe("descending");
    rerender(<DataTable label="Clients" rows={[]} columns={columns} rowKey={(r) => r.id} empty="No clients yet" />);
    expect(screen.getByRole("cell").textContent).toBe("No clients yet");
  });
});
