import { describe, expect, it } from "vitest";
import { bool, id, listOf, num, optional, shape, snakeCase, text, unwrap, withDefault } from "../src/service/normalize";

const readMember = shape(
  {
    id: withDefault(id, ""),
    studioName: text,
    canUseTimesheet: withDefault(bool, false),
    pendingInviteCount: withDefault(num, 0),
    logo: optional(shape({ url: text })),
    tags: listOf(text),
  },
  { id: ["_id"] },
);

describe("normalising answers", () => {
  it.each([
    ["camelCase", { id: "m1", studioName: "Lumen", canUseTimesheet: true, pendingInviteCount: 2 }],
    ["snake_case", { id: "m1", studio_name: "Lumen", can_use_timesheet: true, pending_invite_count: 2 }],
    ["an alias and a numeric count as text", { _id: "m1", studio_name: "Lumen", canUseTimesheet: true, pending_invite_count: "2" }],
    ["camelCase null falls back to snake_case", { id: "m1", studioName: null, studio_name: "Lumen", can_use_timesheet: true, pendingInviteCount: 2 }],
  ])("reads one shape from %s", (_, raw) => {
    expect(readMember(raw)).toEqual({
      id: "m1",
      studioName: "Lumen",
      canUseTimesheet: true,
      pendingInviteCount: 2,
      logo: undefined,
      tags: [],
    });
  });

  it("prefers the camelCase spelling when both are present", () => {
    expect(readMember({ studioName: "New", studio_name: "Old" }).studioName).toBe("New");
  });

  it("keeps unexpected values out of the typed shape", () => {
    expect(readMember({ id: 7, studio_name: 42, can_use_timesheet: "yes", pending_invite_count: "many", logo: "x", tags: ["a", 1, "b"] })).toEqual({
      id: "7",
      studioName: undefined,
      canUseTimesheet: false,
      pendingInviteCount: 0,
      logo: undefined,
      tags: ["a", "b"],
    });
    expect(readMember(null)).toMatchObject({ id: "", canUseTimesheet: false, tags: [] });
    expect(readMember({ logo: { url: "u" } }).logo).toEqual({ url: "u" });
  });

  it.each([
    [{ data: { currencyCode: "USD" } }, ["data"], { currencyCode: "USD" }],
    [{ currencyCode: "USD" }, ["data"], { currencyCode: "USD" }],
    [{ bookings: [1] }, ["items", "bookings"], [1]],
    [[1, 2], ["bookings"], [1, 2]],
  ])("unwraps %j", (body, members, expected) => {
    expect(unwrap(body, ...members)).toEqual(expected);
  });

  it("names snake_case twins", () => {
    expect(["currencyCode", "_id", "nextCursor", "id"].map(snakeCase)).toEqual(["currency_code", "_id", "next_cursor", "id"]);
    expect([num(Infinity), num(" "), num("3.5")]).toEqual([undefined, undefined, 3.5]);
  });
});
