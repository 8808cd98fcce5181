import { describe, expect, it } from "vitest";
import * as p from "../../src/service/endpoints/portfolio";
import * as r from "../../src/service/endpoints/rateCard";
import { jsonResponse } from "../support/fakeHost";
import { catalogueTable, recordRequests, row, signedInHost } from "./recorder";

const service: r.RateCardServiceInput = { name: "Half day", basePrice: 150000, durationMinutes: 240 };
const extraction = { services: [service], addOns: [{ name: "Prints", price: 5000 }], resources: [], pricingRules: [], operationPolicy: [], currency: "NGN" };
const mp4 = { name: "reel.mp4", size: 99, mime_type: "video/mp4" };

describe("rate card rows", () => {
  catalogueTable([
    row(() => r.listServices(), "GET", "/services?limit=100"),
    row(() => r.createService(service), "POST", "/services", service),
    row(() => r.updateService("s1", { isActive: false }), "PATCH", "/services/s1", { isActive: false }),
    row(() => r.deleteService("s1"), "DELETE", "/services/s1"),
    row(() => r.listExtras(), "GET", "/add-ons"),
    row(() => r.createExtra({ name: "Prints", price: 5000 }), "POST", "/add-ons", { name: "Prints", price: 5000 }),
    row(() => r.updateExtra("x1", { price: 6000 }), "PATCH", "/add-ons/x1", { price: 6000 }),
    row(() => r.deleteExtra("x1"), "DELETE", "/add-ons/x1"),
    row(() => r.listRateCardShares(), "GET", "/me/rate-card-shares"),
    row(() => r.createRateCardShare({ title: "Weddings", serviceIds: ["s1"], addOnIds: [], pricesVisible: true }), "POST", "/me/rate-card-shares", {
      title: "Weddings",
      serviceIds: ["s1"],
      addOnIds: [],
      pricesVisible: true,
    }),
    row(() => r.createRateCardShare({ title: "  ", serviceIds: ["s1"], addOnIds: ["x1"], pricesVisible: false }), "POST", "/me/rate-card-shares", {
      serviceIds: ["s1"],
      addOnIds: ["x1"],
      pricesVisible: false,
    }),
    row(() => r.setRateCardSharePrices("rc/7 a", false), "PATCH", "/me/rate-card-shares/rc%2F7%20a", { pricesVisible: false }),
    row(() => r.deleteRateCardShare("rc/7 a"), "DELETE", "/me/rate-card-shares/rc%2F7%20a"),
    row(() => r.extractRateCard([new File(["x"], "prices.pdf"), new File(["y"], "page2.jpg")]), "POST", "/extract/rate-card", [
      ["file", "prices.pdf"],
      ["file", "page2.jpg"],
    ]),
    row(() => r.saveExtraction(extraction), "POST", "/extract/save", extraction),
  ]);

  it("lists come out of their envelopes", async () => {
    signedInHost();
    recordRequests(() => jsonResponse(200, { shares: [{ public_id: "rc1" }] }));
    expect(await r.listRateCardShares()).toEqual([{ public_id: "rc1" }]);
    recordRequests(() => jsonResponse(200, [{ _id: "x1" }]));
    expect(await r.listExtras()).toEqual([{ _id: "x1" }]);
  });

  it("extraction refuses an empty list before any request, and reads the service's failure", async () => {
    signedInHost();
    const sent = recordRequests();
    await expect(r.extractRateCard([])).rejects.toThrow("No file to upload");
    expect(sent).toEqual([]);
    recordRequests(() => new Response('{"error":"Unreadable document"}', { status: 422 }));
    await expect(r.extractRateCard([new File(["x"], "a.pdf")])).rejects.toThrow("Unreadable document");
    const raw = recordRequests(() => new Response("Too large", { status: 413 }));
    await expect(r.extractRateCard([new File(["x"], "a.pdf")])).rejects.toThrow("Too large");
    expect(raw[0]?.headers.has("Content-Type")).toBe(false);
  });
});

describe("portfolio rows", () => {
  catalogueTable([
    row(() => p.getPortfolio(), "GET", "/me/portfolio"),
    row(() => p.savePortfolio({ logoUrl: "logos/a.png" }), "PUT", "/me/portfolio", { logoUrl: "logos/a.png" }),
    row(() => p.draftBio(), "POST", "/me/portfolio/draft-bio"),
    row(() => p.presignPortfolioImage({ fileName: "a.jpg", contentType: "image/jpeg" }), "POST", "/me/portfolio/presign", {
      fileName: "a.jpg",
      contentType: "image/jpeg",
    }),
    row(() => p.portfolioVideoUpload(mp4), "POST", "/me/portfolio/video/direct-upload", { file: mp4 }),
    row(() => p.presignPortfolioLogo("image/png"), "POST", "/me/portfolio/logo/presign", { contentType: "image/png" }),
  ]);
});
