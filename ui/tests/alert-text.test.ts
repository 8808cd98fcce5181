import { describe, expect, it } from "vitest";
import { alertText } from "../src/shell/notifications/alertText";
import type { AppNotification } from "../src/service/endpoints/notifications";

const lead = (title: string, body: string, leadHandle?: string): AppNotification => ({
  id: "n",
  type: "lead.message",
  title,
  body,
  meta: leadHandle === undefined ? {} : { leadHandle },
});
const DEFAULT_BODY = "@ada.shoots messaged you on Instagram. Open Pelgo to read and reply.";

describe("desktop alert text", () => {
  it.each([
    ["plain notification", { id: "n", type: "payment.received", title: " Paid ", body: "₦5,000" }, "Paid", "₦5,000"],
    ["empty title", { id: "n", type: "booking.requested", title: "  ", body: "b" }, "Pelgo", "b"],
    ["instagram title", lead("New message on Instagram", "", "@ada.shoots"), "New message from @ada.shoots", DEFAULT_BODY],
    ["'from' title, any case", lead("NEW MESSAGE FROM INSTAGRAM", "hi", "ada.shoots"), "New message from @ada.shoots", "hi"],
    ["named sender", lead("New message from Ada", "Open Pelgo to reply", "ada.shoots"), "New message from Ada (@ada.shoots)", DEFAULT_BODY],
    ["title already names the handle", lead("ada.shoots wrote", "Open pelgo", "ada.shoots"), "ada.shoots wrote", DEFAULT_BODY],
    ["body names the handle", lead("", "@ada.shoots: open Pelgo", "ada.shoots"), "New message from @ada.shoots", "@ada.shoots: open Pelgo"],
    ["numeric handle ignored", lead("New message on Instagram", "", "12345"), "New message on Instagram", ""],
    ["not a lead", { id: "n", type: "gallery.liked", title: "", body: "", meta: { leadHandle: "x" } }, "Pelgo", ""],
  ] as [string, AppNotification, string, string][])("%s", (_n, notification, title, body) => {
    expect(alertText(notification)).toEqual({ title, body });
  });
});
