import { describe, expect, it } from "vitest";
import { EMPTY_SELECTION, formDestination, readSelection, reconcile, type FormLists, type SelectionState } from "../../src/uploads/screens/destinationState";

const clients = [
  { id: "c1", name: "Ada Obi" },
  { id: "c2", name: "Bola Ade" },
];
const bookings = [
  { id: "b1", name: "Wedding", clientId: "c1" },
  { id: "b2", name: "Portraits", clientName: "ada obi" },
  { id: "b3", name: "Other", clientId: "c2" },
  { id: "s1", name: "Shared finals", clientId: "c1", shared: { canUploadSelection: false, canUploadEdited: true } },
  { id: "s2", name: "Shared proofs", clientId: "c1", shared: { canUploadSelection: true, canUploadEdited: false } },
];
const state = (over: Partial<SelectionState>): SelectionState => ({ ...EMPTY_SELECTION, ...over });

describe("destination form consistency", () => {
  it.each<[string, SelectionState, FormLists, Partial<SelectionState>]>([
    [
      "a typed name equal to a client selects that client",
      state({ manualClientName: "  ADA obi " }),
      { clients },
      { selectedClient: "c1", manualClientName: "" },
    ],
    ["a typed name of no client stays typed", state({ manualClientName: "Chi" }), { clients }, { selectedClient: null, manualClientName: "Chi" }],
    [
      "a client that no longer exists clears client, booking and gallery",
      state({ selectedClient: "gone", selectedBooking: "b1", selectedEventId: "g1" }),
      { clients },
      { selectedClient: null, selectedBooking: null, selectedEventId: null },
    ],
    [
      "a booking of another client is cleared with its gallery",
      state({ selectedClient: "c1", selectedBooking: "b3", selectedEventId: "g1" }),
      { clients, bookings },
      { selectedBooking: null, selectedEventId: null },
    ],
    ["a booking that belongs by client name stays", state({ selectedClient: "c1", selectedBooking: "b2" }), { clients, bookings }, { selectedBooking: "b2" }],
    [
      "a booking missing from the list is cleared",
      state({ selectedClient: "c1", selectedBooking: "old", selectedEventId: "g1" }),
      { clients, bookings },
      { selectedBooking: null, selectedEventId: null },
    ],
    [
      "a gallery not among the booking's is cleared",
      state({ selectedClient: "c1", selectedBooking: "b1", selectedEventId: "gx" }),
      {
        clients,
        bookings,
        galleries: [
          { id: "g1", name: "Ceremony" },
          { id: "g2", name: "Party" },
        ],
      },
      { selectedEventId: null },
    ],
    [
      "a booking with exactly one gallery selects it",
      state({ selectedClient: "c1", selectedBooking: "b1" }),
      { clients, bookings, galleries: [{ id: "g1", name: "Ceremony" }] },
      { selectedEventId: "g1" },
    ],
    [
      "lists not loaded yet decide nothing",
      state({ selectedClient: "c9", selectedBooking: "b9", selectedEventId: "g9" }),
      {},
      { selectedClient: "c9", selectedBooking: "b9", selectedEventId: "g9" },
    ],
    [
      "a shared booking with finals only takes Delivery",
      state({ selectedClient: "c1", selectedBooking: "s1" }),
      { clients, bookings },
      { uploadType: "edited" },
    ],
    [
      "a shared booking with proofs only takes Review",
      state({ selectedClient: "c1", selectedBooking: "s2", uploadType: "edited" }),
      { clients, bookings },
      { uploadType: "selection" },
    ],
    [
      "an own booking keeps the chosen type",
      state({ selectedClient: "c1", selectedBooking: "b1", uploadType: "extra" }),
      { clients, bookings },
      { uploadType: "extra" },
    ],
  ])("%s", (_label, before, lists, expected) => {
    expect(reconcile(before, lists)).toMatchObject(expected);
  });

  it.each<[string, SelectionState, FormLists, unknown]>([
    [
      "picked client, booking and gallery",
      state({ selectedClient: "c1", selectedBooking: "b1", selectedEventId: "g1" }),
      { clients, bookings, galleries: [{ id: "g1", name: "Ceremony" }] },
      { clientId: "c1", clientName: "Ada Obi", bookingId: "b1", bookingName: "Wedding", eventId: "g1", eventName: "Ceremony", uploadType: "selection" },
    ],
    [
      "a typed client travels as its name only, a typed gallery as its name",
      state({ manualClientName: " Chi ", selectedBooking: "b1", manualEventName: "Reception" }),
      { bookings },
      { clientName: "Chi", bookingId: "b1", bookingName: "Wedding", eventName: "Reception", uploadType: "selection" },
    ],
    [
      "a booking without a gallery stops",
      state({ selectedClient: "c1", selectedBooking: "b1" }),
      { clients, bookings, galleries: [] },
      { error: "Please select a gallery before uploading" },
    ],
  ])("upload from the form: %s", (_label, s, lists, expected) => {
    expect(formDestination(s, lists)).toEqual(expected);
  });

  it("reads a stored choice, and anything unreadable as the empty one", () => {
    expect(readSelection({ selectedClient: "c1", uploadType: "edited", manualEventName: 4 })).toEqual({
      ...EMPTY_SELECTION,
      selectedClient: "c1",
      uploadType: "edited",
    });
    expect(readSelection({ uploadType: "bogus" }).uploadType).toBe("selection");
    expect(readSelection("junk")).toEqual(EMPTY_SELECTION);
  });
});
