import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { cacheKeys, clearResponseCaches, dataCache } from "../../src/service/cache";
import type { Gallery } from "../../src/service/endpoints/galleries";
import { useServiceData } from "../../src/service/data/useServiceData";
import { ToastHost } from "../../src/shell/Toast";
import { GalleryDesigner } from "../../src/galleries/design/GalleryDesigner";
import { coverDateLabel, coverDateToSend } from "../../src/galleries/design/useDesign";
import { activeThemeId, coverTitleSize, themeColours } from "../../src/galleries/design/designOptions";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

afterEach(cleanup);

describe("design choices", () => {
  it.each([
    ["sunset-radiance", "sunset-radiance", { background: "#F5C97B", text: "#7A3B12", accent: "#D94F2B" }],
    ["an unknown theme shows as the first", "neon", { background: "#FFFFFF", text: "#1A1A1A", accent: "#0C5F47" }],
    ["no theme shows as the first", null, { background: "#FFFFFF", text: "#1A1A1A", accent: "#0C5F47" }],
  ])("%s", (_, theme, colours) => {
    expect(themeColours({ color_theme: theme })).toEqual(colours);
    expect(activeThemeId(theme)).toBe(theme === "sunset-radiance" ? theme : "pelgo");
  });

  it.each([
    [12, 60],
    [13, 50],
    [18, 50],
    [24, 40],
    [32, 32],
    [33, 24],
  ])("a cover title of %i characters is %i px", (n, px) => {
    expect(coverTitleSize("x".repeat(n))).toBe(px);
  });

  it.each<[string, string, string | null, string | null]>([
    ["the booking's date is not sent", "2026-05-01", "2026-05-01", null],
    ["a cleared date is not sent", "", "2026-05-01", null],
    ["another date is sent", "2026-06-12", "2026-05-01", "2026-06-12"],
    ["a date without a booking date is sent", "2026-06-12", null, "2026-06-12"],
  ])("cover date: %s", (_, typed, booking, sent) => {
    expect(coverDateToSend(typed, booking)).toBe(sent);
  });

  it.each<[string | null, string | null, string]>([
    [null, "2026-05-01", "Using the booking date"],
    ["2026-06-12", "2026-05-01", "Custom date · clear to use the booking date"],
    [null, null, "No date"],
    ["2026-06-12", null, "Custom date · clear to hide the date"],
  ])("cover date %s with booking date %s reads %s", (cover, booking, label) => {
    expect(coverDateLabel(cover, booking)).toBe(label);
  });
});

describe("the designer saves each change", () => {
  let service: LocalService;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());

  const key = cacheKeys.galleryDetail("g1");
  const files = Array.from({ length: 4 }, (_, i) => ({ file_id: `f${i}`, file_name: `IMG_${i}.jpg`, storage_key: `k/${i}.jpg` }));

  beforeEach(() => {
    signInAgainst(service);
    clearResponseCaches();
    service.routes.set("GET /bookings/b1", () => ({ status: 200, body: { _id: "b1", eventDate: "2026-05-01T00:00:00Z" } }));
    service.routes.set("GET /selections/g1", () => ({ status: 200, body: dataCache.peek(key) }));
  });

  /** The designer over the cached detail, as the gallery screen shows it. */
  function Harness() {
    const { data } = useServiceData<Gallery>(key, async () => dataCache.peek<Gallery>(key) ?? { _id: "g1" });
    return data ? <GalleryDesigner gallery={data} studioName="Studio" onClose={() => {}} /> : null;
  }

  function open(g: Partial<Gallery>) {
    dataCache.set(key, { _id: "g1", booking_id: "b1", event_title: "Ceremony", files, ...g });
    render(
      <ToastHost>
        <Harness />
      </ToastHost>,
    );
  }

  const designBodies = () => service.calls.filter((c) => c.method === "PATCH" && c.path === "/selections/g1/design").map((c) => JSON.parse(c.body) as unknown);
  const pressed = (name: string) => screen.getByRole("button", { name }).getAttribute("aria-pressed");

  it("sends one key per change, takes the answer's value, and deselects the active theme", async () => {
    service.routes.set("PATCH /selections/g1/design", (c) => {
      const body = JSON.parse(c.body) as Record<string, unknown>;
      // The service settles on its own spelling of the font.
      return { status: 200, body: "font" in body ? { font: "modern" } : body };
    });
    open({ color_theme: "pelgo" });
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Sunset Radiance" }));
    await waitFor(() => expect(pressed("Sunset Radiance")).toBe("true"));
    await user.click(screen.getByRole("button", { name: "Sunset Radiance" }));
    await user.click(screen.getByRole("button", { name: "Elegant" }));
    await waitFor(() => expect(pressed("Modern")).toBe("true"));
    await user.click(screen.getByRole("button", { name: "Spacious" }));
    await waitFor(() =>
      expect(designBodies()).toEqual([{ color_theme: "sunset-radiance" }, { color_theme: null }, { font: "elegant" }, { spacing: "spacious" }]),
    );
    expect(pressed("Pelgo")).toBe("true");
  }, 20_000);

  it("puts the previous value back with a toast when the service refuses", async () => {
    service.routes.set("PATCH /selections/g1/design", () => ({ status: 500 }));
    open({ roundness: "flat" });
    await userEvent.click(screen.getByRole("button", { name: "Extra" }));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Failed to update gallery design"));
    expect(pressed("Flat")).toBe("true");
    expect(pressed("Extra")).toBe("false");
  });

  it("custom colours start from the first theme and are sent once the user pauses", async () => {
    service.routes.set("PATCH /selections/g1/design", (c) => ({ status: 200, body: JSON.parse(c.body) as unknown }));
    open({});
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Custom" }));
    const accent = await screen.findByLabelText("Accent");
    for (const v of ["#111111", "#222222", "#333333"]) fireEvent.input(accent, { target: { value: v } });
    await waitFor(() => expect(designBodies()).toHaveLength(2));
    expect(designBodies()).toEqual([
      { color_theme: "custom", custom_colors: { background: "#FFFFFF", text: "#1A1A1A", accent: "#0C5F47" } },
      { custom_colors: { background: "#FFFFFF", text: "#1A1A1A", accent: "#333333" } },
    ]);
  });

  it("sends the whole new order and reverts it when the service refuses", async () => {
    service.routes.set("PATCH /selections/g1/files/order", () => ({ status: 500 }));
    open({});
    const names = () => [...document.querySelectorAll("[data-name]")].map((e) => e.getAttribute("data-name"));
    expect(names()).toEqual(["IMG_0.jpg", "IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"]);
    // Drag IMG_0 over IMG_2: the pointer lands on IMG_2 once it has moved far enough.
    const first = document.querySelector('[data-name="IMG_0.jpg"]') as HTMLElement;
    const target = document.querySelector('[data-name="IMG_2.jpg"]') as HTMLElement;
    document.elementFromPoint = () => target;
    const grid = first.closest(".preview-grid") as HTMLElement;
    act(() => {
      first.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, button: 0, clientX: 10, clientY: 10 }));
      grid.dispatchEvent(new PointerEvent("pointermove", { bubbles: true, clientX: 60, clientY: 10 }));
    });
    expect(names()).toEqual(["IMG_2.jpg", "IMG_1.jpg", "IMG_0.jpg", "IMG_3.jpg"]);
    act(() => {
      grid.dispatchEvent(new PointerEvent("pointerup", { bubbles: true, clientX: 60, clientY: 10 }));
    });
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Couldn't save the new order — reverted"));
    const sent = service.calls.find((c) => c.path === "/selections/g1/files/order");
    expect(JSON.parse(sent?.body ?? "null")).toEqual({ file_names: ["IMG_2.jpg", "IMG_1.jpg", "IMG_0.jpg", "IMG_3.jpg"] });
    expect(names()).toEqual(["IMG_0.jpg", "IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"]);
  });
  it("Escape clears the selection, then closes the designer, and is marked handled for the gallery behind", async () => {
    let closed = 0;
    const seenByWindow: boolean[] = [];
    const onWindow = (e: KeyboardEvent) => void seenByWindow.push(e.defaultPrevented);
    window.addEventListener("keydown", onWindow);
    dataCache.set(key, { _id: "g1", booking_id: "b1", event_title: "Ceremony", files });
    render(
      <ToastHost>
        <GalleryDesigner gallery={dataCache.peek<Gallery>(key) ?? { _id: "g1" }} studioName="Studio" onClose={() => (closed += 1)} />
      </ToastHost>,
    );
    const cell = document.querySelector('[data-name="IMG_1.jpg"]') as HTMLElement;
    act(() => {
      cell.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, button: 0, clientX: 5, clientY: 5 }));
      cell.dispatchEvent(new PointerEvent("pointerup", { bubbles: true, clientX: 5, clientY: 5 }));
    });
    expect(screen.getByTestId("designer-hint").textContent).toBe("1 selected · Drag to swap together");
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.getByTestId("designer-hint").textContent).toBe("Click to select several · Drag to swap · Right-click to set cover");
    expect(closed).toBe(0);
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(closed).toBe(1);
    expect(seenByWindow).toEqual([true, true]);
    window.removeEventListener("keydown", onWindow);
  });
});
