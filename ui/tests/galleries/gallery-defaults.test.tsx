import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { cacheKeys, clearResponseCaches, dataCache } from "../../src/service/cache";
import type { GalleryDefaults } from "../../src/service/endpoints/galleries";
import { ToastHost } from "../../src/shell/Toast";
import { GalleryDefaultsPane } from "../../src/galleries/defaults/GalleryDefaultsPane";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

afterEach(cleanup);

describe("studio gallery defaults", () => {
  let service: LocalService;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    signInAgainst(service);
    clearResponseCaches();
    service.routes.set("GET /selections/gallery-defaults", () => ({
      status: 200,
      body: { selection_disclaimer: "Pick 40", selection_disclaimer_enabled: true },
    }));
  });

  const patches = () => service.calls.filter((c) => c.method === "PATCH").map((c) => JSON.parse(c.body) as unknown);
  const status = () => screen.getByTestId("disclaimer-status").textContent;
  const renderPane = async () => {
    const view = render(
      <ToastHost>
        <GalleryDefaultsPane />
      </ToastHost>,
    );
    return { view, text: await screen.findByLabelText<HTMLTextAreaElement>("Disclaimer text") };
  };

  it("saves the text once the typing pauses, and an emptied text as null", async () => {
    service.routes.set("PATCH /selections/gallery-defaults", (c) => ({ status: 200, body: JSON.parse(c.body) as unknown }));
    const { text } = await renderPane();
    expect(text.value).toBe("Pick 40");
    for (const v of ["Pick 4", "Pick ", "Pick up to 30"]) fireEvent.change(text, { target: { value: v } });
    expect(patches()).toEqual([]);
    await waitFor(() => expect(status()).toBe("Saved"));
    expect(patches()).toEqual([{ selection_disclaimer: "Pick up to 30" }]);
    fireEvent.change(text, { target: { value: "  " } });
    await waitFor(() => expect(patches()).toHaveLength(2));
    expect(patches()[1]).toEqual({ selection_disclaimer: null });
  });

  it("drops the answer of a save that a newer one overtook", async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    service.routes.set("PATCH /selections/gallery-defaults", async (c) => {
      const body = JSON.parse(c.body) as GalleryDefaults;
      if (body.selection_disclaimer === "First") await gate;
      return { status: body.selection_disclaimer === "First" ? 500 : 200, body: body.selection_disclaimer === "First" ? { error: "Too late" } : body };
    });
    const { text } = await renderPane();
    fireEvent.change(text, { target: { value: "First" } });
    await waitFor(() => expect(patches()).toHaveLength(1));
    fireEvent.change(text, { target: { value: "Second" } });
    await waitFor(() => expect(status()).toBe("Saved"));
    release();
    await waitFor(() => expect(service.calls.filter((c) => c.method === "PATCH")).toHaveLength(2));
    await new Promise((r) => setTimeout(r, 100));
    expect(status()).not.toBe("Too late");
    expect(dataCache.peek<GalleryDefaults>(cacheKeys.galleryDefaults)?.selection_disclaimer).toBe("Second");
  });

  it.each([
    [
      "an accepted switch hides the disclaimer for clients",
      { status: 200, body: { selection_disclaimer_enabled: false } },
      false,
      "Disclaimer hidden for clients",
    ],
    [
      "a refused switch turns back and shows the service's words",
      { status: 403, body: { error: "Only the owner can change this" } },
      true,
      "Only the owner can change this",
    ],
    ["a refusal without words shows the fixed text", { status: 500 }, true, "Could not save disclaimer"],
  ])("%s", async (_, answer, on, line) => {
    service.routes.set("PATCH /selections/gallery-defaults", () => answer);
    await renderPane();
    const toggle = screen.getByRole<HTMLInputElement>("switch", { name: /Show disclaimer/ });
    fireEvent.click(toggle);
    await waitFor(() => expect(patches()).toEqual([{ selection_disclaimer_enabled: false }]));
    await waitFor(() => expect(status()).toBe(line));
    expect(toggle.checked).toBe(on);
  });

  it("saves a pending edit when the pane closes", async () => {
    service.routes.set("PATCH /selections/gallery-defaults", (c) => ({ status: 200, body: JSON.parse(c.body) as unknown }));
    const { view, text } = await renderPane();
    fireEvent.change(text, { target: { value: "Closing now" } });
    view.unmount();
    await waitFor(() => expect(patches()).toEqual([{ selection_disclaimer: "Closing now" }]));
  });

  it("says when the disclaimer cannot be loaded", async () => {
    service.routes.set("GET /selections/gallery-defaults", () => ({ status: 500 }));
    render(
      <ToastHost>
        <GalleryDefaultsPane />
      </ToastHost>,
    );
    expect((await screen.findByRole("alert")).textContent).toContain("Could not load selection disclaimer");
  });
});
