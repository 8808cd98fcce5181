// The album screens against a local service: the setup step's album creation, Your albums,
// and a booking's photobooks with the preview dialog, unpublishing and deleting.
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { completeHistoryEntry, createHistoryEntry, listHistory } from "../../src/albums/history";
import { BookingPhotobooks } from "../../src/albums/screens/BookingPhotobooks";
import { YourAlbums } from "../../src/albums/screens/YourAlbums";
import { AlbumSetupStep, type SetupChoice } from "../../src/albums/setup/AlbumSetupStep";
import { defaultSetup } from "../../src/albums/setup/setupRules";
import { setAlbumHistoryUser } from "../../src/service/albumHistoryUser";
import { clearResponseCaches } from "../../src/service/cache";
import { NavigationProvider } from "../../src/shell/navigation/NavigationProvider";
import { SECTIONS } from "../../src/shell/sections";
import { ToastHost } from "../../src/shell/Toast";
import type { FakeHost } from "../support/fakeHost";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

afterEach(cleanup);

describe("album screens", { timeout: 30_000 }, () => {
  let service: LocalService;
  let host: FakeHost;
  let windows: Record<string, unknown>[];
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    host = signInAgainst(service);
    clearResponseCaches();
    setAlbumHistoryUser("u1");
    windows = [];
    host.handlers["shell:window.labels"] = () => ["main"];
    host.handlers["shell:window.create"] = (a) => void windows.push(a);
    host.handlers["shell:event.emit"] = () => null;
  });
  const posts = (path: string) => service.calls.filter((c) => c.method === "POST" && c.path === path).map((c) => JSON.parse(c.body) as unknown);

  describe("setup step", () => {
    beforeEach(() => {
      service.routes.set("GET /bookings?limit=100&owned_only=true", () => ({
        status: 200,
        body: {
          bookings: [
            { _id: "b1", title: "Cole wedding", clientName: "Ife Cole" },
            { _id: "b2", title: "Portraits" },
          ],
        },
      }));
      service.routes.set("GET /bookings/b1/events", () => ({
        status: 200,
        body: {
          events: [
            { _id: "e1", title: "Ceremony", total_photos: 40 },
            { _id: "e2", title: "Party" },
          ],
        },
      }));
    });

    it("creates the album for the chosen booking and collections once, saying when one is reused", async () => {
      service.routes.set("POST /bookings/b1/albums", () => ({ status: 200, body: { album_id: "a9", reused_existing: true } }));
      const ready: SetupChoice[] = [];
      const user = userEvent.setup();
      render(
        <ToastHost>
          <AlbumSetupStep onReady={(c) => ready.push(c)} onCancel={() => {}} />
        </ToastHost>,
      );
      await user.selectOptions(await screen.findByRole("combobox", { name: "Booking" }), "b1");
      await user.click(await screen.findByRole("checkbox", { name: "Party" }));
      await user.selectOptions(screen.getByRole("combobox", { name: "Size" }), "custom");
      const width = screen.getByRole("spinbutton", { name: "Width (in)" });
      await user.clear(width);
      await user.type(width, "11");
      const pages = screen.getByRole("spinbutton", { name: "Pages" });
      await user.clear(pages);
      await user.type(pages, "4");
      await user.type(screen.getByRole("spinbutton", { name: "Photos" }), "60");
      expect(screen.getByText("60 photos need 7 pages")).toBeTruthy();
      await user.click(screen.getByRole("checkbox", { name: /itinerary/ }));
      await user.click(screen.getByRole("button", { name: "Choose photos" }));
      await screen.findByText("Reusing the existing photobook for this setup");
      expect(posts("/bookings/b1/albums")).toEqual([
        { sourceEventIds: ["e1"], albumSize: { preset: "custom", width_in: 11, height_in: 12, orientation: "portrait" }, maxPages: 4 },
      ]);
      expect(ready).toEqual([
        {
          bookingId: "b1",
          albumId: "a9",
          clientName: "Ife Cole",
          bookingTitle: "Cole wedding",
          setup: { ...defaultSetup("custom"), customWidthIn: 11, maxPages: 4, photoCount: 60, storyRecipe: "itinerary", openingSpreads: 3 },
        },
      ]);
      // The same booking and collections again: nothing is posted.
      await user.click(screen.getByRole("button", { name: "Choose photos" }));
      await waitFor(() => expect(ready).toHaveLength(2));
      expect(posts("/bookings/b1/albums")).toHaveLength(1);
    });

    it("says when the album cannot be created", async () => {
      service.routes.set("POST /bookings/b1/albums", () => ({ status: 500 }));
      const user = userEvent.setup();
      render(
        <ToastHost>
          <AlbumSetupStep bookingId="b1" onReady={() => {}} onCancel={() => {}} />
        </ToastHost>,
      );
      await screen.findByRole("checkbox", { name: "Party" });
      await user.click(screen.getByRole("button", { name: "Choose photos" }));
      await screen.findByText("Failed to create album");
    });
  });

  describe("Your albums", () => {
    it("lists the history with status and time, reopens an album, deletes one, and follows changes", async () => {
      const ready = await createHistoryEntry({
        bookingId: "b1",
        albumId: "a1",
        clientName: "Ada",
        bookingTitle: "Ada & Ben",
        setup: defaultSetup(),
        selectedPhotoIds: ["p1"],
        pickerPhotos: [],
      });
      await completeHistoryEntry(ready.id, { album: { spreads: [] }, photos: [{ id: "p1", storage_key: "k/1" }] });
      await createHistoryEntry({
        bookingId: "b2",
        albumId: "a2",
        bookingTitle: "Portraits",
        setup: defaultSetup("8x10"),
        selectedPhotoIds: [],
        pickerPhotos: [],
        status: "generating",
        generationMessage: "Starting album design…",
      });
      const user = userEvent.setup();
      render(
        <ToastHost>
          <YourAlbums />
        </ToastHost>,
      );
      const rows = await screen.findAllByTestId("album-history-entry");
      expect(rows.map((r) => r.textContent)).toEqual([
        "PortraitsStarting album design… · Just nowGeneratingOpenDelete",
        "Ada & BenAda1 photo · 0 spreads · 12×12″ · Just nowReadyOpenDelete",
      ]);
      expect(within(rows[0]!).getByRole<HTMLButtonElement>("button", { name: "Open" }).disabled).toBe(true);

      await user.click(within(rows[1]!).getByRole("button", { name: "Open" }));
      await waitFor(() => expect(windows).toEqual([expect.objectContaining({ label: "album-editor", title: "Album — Ada" })]));

      await user.click(within(rows[0]!).getByRole("button", { name: "Delete Portraits" }));
      await user.click(await screen.findByRole("button", { name: "Delete" }));
      await waitFor(() => expect(screen.getAllByTestId("album-history-entry")).toHaveLength(1));
      expect((await listHistory()).map((e) => e.albumTitle)).toEqual(["Ada & Ben"]);

      // A change made elsewhere shows once it is announced.
      await createHistoryEntry({ bookingId: "b3", bookingTitle: "Newborn", setup: defaultSetup(), selectedPhotoIds: [], pickerPhotos: [] });
      host.emit("album-history-changed", {});
      await screen.findByText("Newborn");
    });

    it("says when an album is no longer in the history", async () => {
      const gone = await createHistoryEntry({ bookingId: "b1", bookingTitle: "Gone", setup: defaultSetup(), selectedPhotoIds: [], pickerPhotos: [] });
      const user = userEvent.setup();
      render(
        <ToastHost>
          <YourAlbums />
        </ToastHost>,
      );
      const row = await screen.findByTestId("album-history-entry");
      host.store.delete(`album_history__u1__${gone.id}`);
      await user.click(within(row).getByRole("button", { name: "Open" }));
      await screen.findByText("Could not open album");
      expect(windows).toEqual([]);
    });
  });

  describe("a booking's photobooks", () => {
    const summary = (id: string, published: boolean) => ({
      album_id: id,
      booking_id: "b1",
      client_name: "Ife",
      source_label: `Book ${id}`,
      published,
      album_size: { preset: "10x10", width_in: 10, height_in: 10, orientation: "square" },
    });
    const draft = {
      album: { title: "Ife", cover: { photo_id: "p3" }, photo_order: ["p2", "p1"], spreads: [] },
      photos: [
        { id: "p1", storage_key: "k/1", file_name: "one.jpg" },
        { id: "p2", storage_key: "k/2", file_name: "two.jpg" },
        { id: "p3", storage_key: "k/3", file_name: "cover.jpg" },
      ],
    };
    // The booking's albums as the service holds them: a change it accepts shows in every later read.
    let albums: ReturnType<typeof summary>[];
    beforeEach(() => {
      albums = [summary("a1", true), summary("a2", false)];
      service.routes.set("GET /bookings/b1/albums", () => ({ status: 200, body: { albums } }));
      service.routes.set("GET /bookings/b1/albums/a1", () => ({ status: 200, body: draft }));
      service.routes.set("GET /bookings/b1/albums/a2", () => ({ status: 404, body: { error: "No album draft" } }));
    });
    const renderList = () =>
      render(
        <ToastHost>
          <NavigationProvider own allowed={new Set(SECTIONS.map((s) => s.id))}>
            <BookingPhotobooks bookingId="b1" />
          </NavigationProvider>
        </ToastHost>,
      );
    const row = async (name: string) => (await screen.findAllByTestId("booking-photobook")).find((r) => r.textContent?.includes(name))!;

    it("previews a photobook's cover and photos in album order and opens its editor", async () => {
      const user = userEvent.setup();
      renderList();
      await user.click(within(await row("Book a1")).getByRole("button", { name: "Preview" }));
      const dialog = await screen.findByRole("dialog");
      await within(dialog).findByAltText("cover.jpg");
      expect([...dialog.querySelectorAll(".album-preview-photos img")].map((i) => i.getAttribute("alt"))).toEqual(["two.jpg", "one.jpg"]);
      await user.click(within(dialog).getByRole("button", { name: "Open editor" }));
      await screen.findByText("Album editor opened");
      expect(windows).toEqual([expect.objectContaining({ label: "album-editor", title: "Album — Ife" })]);
      const id = /sessionId=(.+)$/.exec(String(windows[0]?.url))?.[1];
      expect(host.store.get(`album_editor_session_${id}`)).toMatchObject({
        bookingId: "b1",
        albumId: "a1",
        selectedPhotoIds: ["p1", "p2", "p3"],
        setup: { preset: "custom", customWidthIn: 12, customHeightIn: 12, maxPages: 20 },
        generateResponse: draft,
      });
    });

    it("offers regenerating a photobook whose photos are gone, and cannot open its editor", async () => {
      const user = userEvent.setup();
      renderList();
      await user.click(within(await row("Book a2")).getByRole("button", { name: "Preview" }));
      const dialog = await screen.findByRole("dialog");
      await within(dialog).findByText("This album's photos are no longer available.");
      expect(within(dialog).getByText("You can regenerate this photobook from its original collections instead.")).toBeTruthy();
      expect(within(dialog).queryByRole("button", { name: "Open editor" })).toBeNull();
      await user.click(within(dialog).getByRole("button", { name: "Regenerate" }));
      await screen.findByText("Starting a new photobook from the same collections");
      await user.click(within(await row("Book a2")).getByRole("button", { name: "Open editor" }));
      await screen.findByText("Could not open this album's editor");
      expect(windows).toEqual([]);
    });

    it.each([
      [200, "Photobook unpublished", "Draft"],
      [500, "Failed to unpublish photobook", "Published"],
    ])("unpublishing answered %i says %s", async (status, said, badge) => {
      service.routes.set("DELETE /bookings/b1/albums/a1/publish", () => {
        if (status !== 200) return { status };
        albums = albums.map((a) => (a.album_id === "a1" ? { ...a, published: false } : a));
        return { status, body: { published: false } };
      });
      const user = userEvent.setup();
      renderList();
      await user.click(within(await row("Book a1")).getByRole("button", { name: "Unpublish" }));
      await screen.findByText(said);
      await waitFor(async () => expect((await row("Book a1")).textContent).toContain(badge));
    });

    it("deletes a photobook after asking", async () => {
      service.routes.set("DELETE /bookings/b1/albums/a2", () => {
        albums = albums.filter((a) => a.album_id !== "a2");
        return { status: 200, body: {} };
      });
      const user = userEvent.setup();
      renderList();
      await user.click(within(await row("Book a2")).getByRole("button", { name: "Delete Book a2" }));
      await user.click(await screen.findByRole("button", { name: "Delete" }));
      await waitFor(() => expect(screen.getAllByTestId("booking-photobook")).toHaveLength(1));
      expect(service.calls.some((c) => c.method === "DELETE" && c.path === "/bookings/b1/albums/a2")).toBe(true);
    });
  });
});
