import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { homeCache } from "../src/service/cache";
import type { Profile } from "../src/service/endpoints/session";
import { useSetupProgress, type SetupProgress } from "../src/shell/SetupChecklist";
import { jsonResponse } from "./support/fakeHost";
import { recordRequests, signedInHost, type Sent } from "./endpoints/recorder";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let shown: SetupProgress[] = [];

function Probe({ profile }: { profile: Profile | null }) {
  shown.push(useSetupProgress(profile));
  return null;
}

const settle = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await new Promise((r) => setTimeout(r, 0));
  });

async function mount(profile: Profile | null = null) {
  shown = [];
  root = createRoot(document.createElement("div"));
  act(() => root.render(<Probe profile={profile} />));
  await settle();
}

/** A studio whose answers say which steps are done; a missing path fails. */
function studio(answers: Record<string, unknown>): Sent[] {
  return recordRequests((r) => (r.path in answers ? jsonResponse(200, answers[r.path]) : jsonResponse(500, { error: "down" })));
}

const SERVICES = "/services?limit=100";
const CLIENTS = "/clients?limit=1";
const DELIVERED = "/selections?status=delivered&limit=1";
const PAYMENTS = "/money/payment-settings";

beforeEach(() => {
  signedInHost();
  homeCache.clear();
});
afterEach(() => act(() => root.unmount()));

describe("setup checklist progress", () => {
  it.each<[string, Record<string, unknown>, Partial<SetupProgress>]>([
    ["nothing set up yet", { [SERVICES]: [], [CLIENTS]: { clients: [] }, [DELIVERED]: { items: [], total: 0 }, [PAYMENTS]: {} }, {}],
    [
      "every answer form counts",
      {
        [SERVICES]: { services: [{ _id: "s1" }] },
        [CLIENTS]: [{ _id: "c1" }],
        [DELIVERED]: [{ booking: { id: "b1" }, events: [] }],
        [PAYMENTS]: { data: { configured: true } },
      },
      { rateCard: true, clients: true, galleries: true, payments: true },
    ],
    ["a failing answer leaves its step open", { [SERVICES]: [{ _id: "s1" }], [PAYMENTS]: { configured: true } }, { rateCard: true, payments: true }],
  ])("%s", async (_label, answers, done) => {
    const sent = studio(answers);
    await mount();
    expect(shown.at(-1)).toEqual({ rateCard: false, clients: false, bookings: false, galleries: false, payments: false, ...done });
    expect(sent.map((s) => s.path).sort()).toEqual([CLIENTS, DELIVERED, PAYMENTS, SERVICES].sort());
  });

  it("shows the cached state at once on the next visit, then refreshes it", async () => {
    studio({ [SERVICES]: [{ _id: "s1" }], [CLIENTS]: [], [DELIVERED]: [], [PAYMENTS]: {} });
    await mount({ _id: "u1", owned_booking_count: 2 });
    act(() => root.unmount());
    const sent = studio({ [SERVICES]: [], [CLIENTS]: [{ _id: "c1" }], [DELIVERED]: [], [PAYMENTS]: {} });
    await mount({ _id: "u1", owned_booking_count: 2 });
    expect(shown[0]).toMatchObject({ rateCard: true, clients: false, bookings: true });
    expect(shown.at(-1)).toMatchObject({ rateCard: false, clients: true, bookings: true });
    expect(sent).toHaveLength(4);
  });
});
