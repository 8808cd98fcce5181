import { describe, expect, it } from "vitest";
import * as g from "../../src/service/endpoints/galleries";
import * as m from "../../src/service/endpoints/music";
import * as u from "../../src/service/endpoints/uploads";
import { jsonResponse } from "../support/fakeHost";
import { catalogueTable, recordRequests, row, signedInHost } from "./recorder";

const context = { client_id: "c1", booking_id: "b1", event_id: "e1", upload_type: "selection" };
const file = { name: "a.jpg", size: 10, mime_type: "image/jpeg" };

describe("gallery rows", () => {
  catalogueTable([
    row(() => g.listGalleries({ status: "delivered", q: "ada", limit: 20, skip: 40 }), "GET", "/selections?status=delivered&q=ada&limit=20&skip=40"),
    row(() => g.listGalleries({ limit: 1 }), "GET", "/selections?limit=1"),
    row(() => g.listGalleries({}), "GET", "/selections"),
    row(() => g.listMembershipGalleries("ms1", { q: "x", limit: 20, skip: 0 }), "GET", "/team-members/memberships/ms1/events?q=x&limit=20&skip=0"),
    row(() => g.getGallery("g1"), "GET", "/selections/g1"),
    row(() => g.updateGallerySetting("g1", { selection_limit: 30 }), "PATCH", "/selections/g1/settings", { selection_limit: 30 }),
    row(() => g.updateGalleryDesign("g1", { font: "elegant", music_source: null }), "PATCH", "/selections/g1/design", { font: "elegant", music_source: null }),
    row(() => g.moveGallery("g1", "b2"), "PATCH", "/selections/g1/booking", { booking_id: "b2" }),
    row(() => g.setGalleryCover("g1", { storage_key: "k", focal_x: 0.5 }), "PATCH", "/selections/g1/cover", { storage_key: "k", focal_x: 0.5 }),
    row(() => g.reorderGalleryFiles("g1", ["b.jpg", "a.jpg"]), "PATCH", "/selections/g1/files/order", { file_names: ["b.jpg", "a.jpg"] }),
    row(() => g.getGalleryDefaults(), "GET", "/selections/gallery-defaults"),
    row(() => g.updateGalleryDefaults({ selection_disclaimer_enabled: false }), "PATCH", "/selections/gallery-defaults", {
      selection_disclaimer_enabled: false,
    }),
    row(() => g.listCollections("b1"), "GET", "/bookings/b1/events"),
    row(() => g.createCollection("b1", { title: "Reception", eventDate: "2026-03-01" }), "POST", "/bookings/b1/events", {
      title: "Reception",
      eventDate: "2026-03-01",
    }),
    row(() => g.updateCollection("b1", "g1", { deliverables_payment_override: true }), "PATCH", "/bookings/b1/events/g1", {
      deliverables_payment_override: true,
    }),
    row(() => g.deleteCollection("b1", "g1"), "DELETE", "/bookings/b1/events/g1"),
    row(() => g.deleteCollectionFile("b1", "g1", "f1"), "DELETE", "/bookings/b1/events/g1/files/f1"),
    row(() => g.createStandaloneCollection({ title: "Portraits", clientId: "c1" }), "POST", "/bookings/standalone-collection", {
      title: "Portraits",
      clientId: "c1",
    }),
    row(() => g.getBookingGallerySettings("b1"), "GET", "/bookings/b1/gallery-settings"),
    row(() => g.updateBookingGallerySettings("b1", { requireDownloadPin: true }), "PATCH", "/bookings/b1/gallery-settings", { requireDownloadPin: true }),
    row(() => g.publishBooking("b1"), "POST", "/bookings/b1/publish"),
    row(() => g.unpublishBooking("b1"), "POST", "/bookings/b1/unpublish"),
    row(() => g.getPublicBookingPage("AB/12"), "GET", "/b/AB%2F12"),
  ]);

  it("collections carry their id whichever spelling the service used", async () => {
    signedInHost();
    recordRequests(() => jsonResponse(200, { events: [{ _id: "e1", title: "A" }, { id: "e2" }] }));
    expect((await g.listCollections("b1")).map((c) => c.id)).toEqual(["e1", "e2"]);
  });

  it("the public booking page is asked for as JSON, without a token, and any failure gives no booking", async () => {
    signedInHost();
    const sent = recordRequests(() => jsonResponse(200, { booking: {} }));
    expect(await g.getPublicBookingPage("AB12")).toEqual({ booking: {}, payment: {} });
    expect(sent[0]?.headers.has("Authorization")).toBe(false);
    expect(sent[0]?.headers.get("Accept")).toBe("application/json");
    const nothing = { booking: null, payment: {} };
    for (const answer of [
      () => new Response("", { status: 404 }),
      () => new Response("<html>", { status: 200 }),
      () => jsonResponse(200, { booking: null }),
      () => Promise.reject(new TypeError("Load failed")),
    ]) {
      recordRequests(answer);
      expect(await g.getPublicBookingPage("AB12")).toEqual(nothing);
    }
  });

  it.each([
    [
      "the collection account, mobile money, instructions and policy",
      {
        manualPayment: {
          bank: { bankName: "GTBank", bankAccountNumber: "0123456789", bankAccountName: "Lumen Ltd" },
          mobileMoney: { label: "M-Pesa Paybill", type: "paybill", number: "247247", account: "LUMEN" },
        },
        paymentInstructions: "Quote the booking code.",
        operationPolicy: "Deposits hold the date.",
      },
      {
        bank: { bankName: "GTBank", bankAccountNumber: "0123456789", bankAccountName: "Lumen Ltd" },
        mobileMoney: { label: "M-Pesa Paybill", type: "paybill", number: "247247", account: "LUMEN" },
        instructions: "Quote the booking code.",
        policy: "Deposits hold the date.",
      },
    ],
    [
      "snake case, blanks and unknown values",
      {
        manual_payment: { bank: { bank_name: " GTBank ", bank_account_number: "0123456789", bank_account_name: "  " }, mobile_money: null },
        payment_instructions: "",
        operation_policy: 12,
      },
      { bank: { bankName: "GTBank", bankAccountNumber: "0123456789" } },
    ],
    ["no means at all", { manualPayment: { bank: null, mobileMoney: { number: "" } } }, {}],
  ])("the booking page's payment means: %s", async (_label, booking, payment) => {
    signedInHost();
    recordRequests(() => jsonResponse(200, { booking }));
    expect((await g.getPublicBookingPage("AB12")).payment).toEqual(payment);
  });

  it.each([
    ["a 400 shows the service's message", 400, '{"message":"Add photos first","error":"bad"}', "Add photos first"],
    ["a 400 without a message shows its error", 400, '{"error":"No client"}', "No client"],
    ["a 400 in plain text shows the text", 400, "Nothing to publish", "Nothing to publish"],
    ["other failures show status and text", 503, "down", "API error 503: down"],
  ])("publishing: %s", async (_label, status, text, message) => {
    signedInHost();
    const sent = recordRequests(() => new Response(text, { status }));
    await expect(g.publishBooking("b1")).rejects.toThrow(message);
    expect(sent[0]?.headers.get("Content-Type")).toBe("application/json");
    expect(sent[0]?.headers.has("X-App-Version")).toBe(false);
  });
});

describe("music and download rows", () => {
  catalogueTable([
    row(() => m.searchMusic("g1", "love songs"), "GET", "/selections/g1/music/search?q=love%20songs"),
    row(() => m.previewMusic("g1", "spotify:track/1"), "GET", "/selections/g1/music/preview/spotify%3Atrack%2F1"),
    row(() => m.encoreMusic("g1"), "GET", "/selections/g1/music/encore"),
    row(() => m.presignMusic("g1", { fileName: "s.mp3", contentType: "audio/mpeg", size: 9 }), "POST", "/selections/g1/music/presign", {
      fileName: "s.mp3",
      contentType: "audio/mpeg",
      size: 9,
    }),
    row(() => m.adoptMusic("g1", { trackId: "t1", trackName: "Song", music_start_seconds: 5, music_end_seconds: 65 }), "POST", "/selections/g1/music/adopt", {
      trackId: "t1",
      trackName: "Song",
      music_start_seconds: 5,
      music_end_seconds: 65,
    }),
    row(() => m.extraDeliverableDownloadUrls("b1", "i1"), "GET", "/bookings/b1/extra-deliverable-invoices/i1/download-urls"),
    row(() => m.albumDownloadUrls("b1", "a1", { storage_keys: ["k1"], photo_ids: ["p1"] }), "POST", "/bookings/b1/albums/a1/download-urls", {
      storage_keys: ["k1"],
      photo_ids: ["p1"],
    }),
  ]);
});

describe("upload rows", () => {
  catalogueTable([
    row(() => u.presignUploads({ ...context, upload_id: "u1", files: [file] }), "POST", "/uploads/presign", { ...context, upload_id: "u1", files: [file] }),
    row(() => u.refreshPresign({ upload_id: "u1", storage_key: "k1", size: 10, mime_type: "image/jpeg" }), "POST", "/uploads/presign/refresh", {
      upload_id: "u1",
      storage_key: "k1",
      size: 10,
      mime_type: "image/jpeg",
    }),
    row(() => u.checkUploadedFiles({ upload_id: "u1", files: [{ storage_key: "k1", size: 10 }] }), "POST", "/uploads/files/check", {
      upload_id: "u1",
      files: [{ storage_key: "k1", size: 10 }],
    }),
    row(() => u.initiateMultipart({ ...context, file }), "POST", "/uploads/multipart/initiate", { ...context, file }),
    row(() => u.multipartPartUrl({ upload_id: "u1", part_number: 2, storage_key: "k1" }), "POST", "/uploads/multipart/part-url", {
      upload_id: "u1",
      part_number: 2,
      storage_key: "k1",
    }),
    row(() => u.completeMultipart({ upload_id: "u1", parts: [{ part_number: 1, etag: '"e"' }], storage_key: "k1" }), "POST", "/uploads/multipart/complete", {
      upload_id: "u1",
      parts: [{ part_number: 1, etag: '"e"' }],
      storage_key: "k1",
    }),
    row(() => u.abortMultipart({ upload_id: "u1" }), "POST", "/uploads/multipart/abort", { upload_id: "u1" }),
    row(() => u.videoDirectUpload({ ...context, file: { ...file, name: "v.mp4", mime_type: "video/mp4" } }), "POST", "/uploads/video/direct-upload", {
      ...context,
      file: { ...file, name: "v.mp4", mime_type: "video/mp4" },
    }),
    row(() => u.presignRenditions(["k1", "k2"]), "POST", "/uploads/renditions/presign", { storage_keys: ["k1", "k2"] }),
    row(() => u.completeRenditions(["k1"]), "POST", "/uploads/renditions/complete", { storage_keys: ["k1"] }),
    row(() => u.completeUpload({ upload_id: "u1", file_count: 2, completed_files: ["k1"], failed_files: ["b.jpg"] }), "POST", "/uploads/complete", {
      upload_id: "u1",
      file_count: 2,
      completed_files: ["k1"],
      failed_files: ["b.jpg"],
    }),
  ]);

  it("presigned files read one spelling of name and type; missing lists read as empty", async () => {
    signedInHost();
    recordRequests(() =>
      jsonResponse(200, {
        upload_id: "u1",
        files: [
          { filename: "a.jpg", content_type: "image/jpeg", presigned_url: "https://s/a" },
          { name: "b.jpg", mime_type: "image/png", already_uploaded: true },
        ],
      }),
    );
    const answer = await u.presignUploads({ files: [file] });
    expect(answer.files.map((f) => [f.name, f.mime_type])).toEqual([
      ["a.jpg", "image/jpeg"],
      ["b.jpg", "image/png"],
    ]);
    expect(answer.rejected_files).toEqual([]);
    recordRequests(() => jsonResponse(200, {}));
    expect(await u.checkUploadedFiles({ upload_id: "u1", files: [] })).toEqual([]);
  });
});
