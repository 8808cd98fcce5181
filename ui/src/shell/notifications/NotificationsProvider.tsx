// Runs the notification centre while signed in and offers its actions to the shell.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { afterFirstPaint } from "../../lib/firstPaint";
import { ApiError } from "../../service/errors";
import { invalidateBooking } from "../../service/cache";
import type { AppNotification } from "../../service/endpoints/notifications";
import * as notificationsApi from "../../service/endpoints/notifications";
import * as team from "../../service/endpoints/team";
import * as bookings from "../../service/endpoints/bookings";
import { useToast } from "../../lib/toast";
import { giveAlert } from "./alert";
import { prepareChime } from "./chime";
import { NotificationCentre, defaultStream, type CentreState } from "./controller";

export const COLLAB_CHANGED_EVENT = "notifications:collab-changed";

export interface Notifications extends CentreState {
  centre: NotificationCentre;
  respond: (n: AppNotification, answer: "accept" | "decline") => Promise<void>;
}

const Ctx = createContext<Notifications | null>(null);

export function useNotifications(): Notifications {
  const c = useContext(Ctx);
  if (!c) throw new Error("useNotifications outside NotificationsProvider");
  return c;
}

function memberIdOf(n: AppNotification): string | undefined {
  return n.memberId ?? n.href?.memberId ?? undefined;
}

export function bookingIdOf(n: AppNotification): string | undefined {
  return n.bookingId ?? n.href?.bookingId ?? (n.entityType === "booking" ? n.entityId : undefined) ?? undefined;
}

async function inviteGoneMessage(memberId: string): Promise<string> {
  const state = await team.inviteState(memberId).catch(() => "");
  if (state === "active") return "You already accepted this invite";
  if (state === "revoked") return "This invite was declined";
  return "This invite is no longer available";
}

export function NotificationsProvider({ children }: { children: ReactNode }) {
  const toast = useToast();
  const centre = useMemo(
    () =>
      new NotificationCentre({
        api: notificationsApi,
        openStream: defaultStream,
        alert: (n) => giveAlert(n),
        setTimer: (fn, ms) => setTimeout(fn, ms),
        clearTimer: (t) => clearTimeout(t as ReturnType<typeof setTimeout>),
      }),
    [],
  );
  const [state, setState] = useState<CentreState>(centre.snapshot);

  useEffect(() => {
    const stop = centre.subscribe(setState);
    let live = true;
    void afterFirstPaint().then(() => {
      if (!live) return;
      prepareChime();
      void centre.start();
    });
    return () => {
      live = false;
      stop();
      centre.stop();
    };
  }, [centre]);

  const respond = useCallback(
    async (n: AppNotification, answer: "accept" | "decline") => {
      const isBooking = n.type === "booking.requested";
      const texts = isBooking
        ? {
            ok: answer === "accept" ? "Booking approved" : "Booking declined",
            fail: answer === "accept" ? "Could not approve booking" : "Could not decline booking",
            done: answer === "accept" ? "Approved" : "Declined",
          }
        : {
            ok: answer === "accept" ? "Invite accepted" : "Invite declined",
            fail: answer === "accept" ? "Could not accept invite" : "Could not decline invite",
            done: answer === "accept" ? "Accepted" : "Declined",
          };
      try {
        if (isBooking) {
          const id = bookingIdOf(n);
          if (!id) throw new Error("Missing booking id");
          await (answer === "accept" ? bookings.approveBooking(id) : bookings.declineBooking(id));
          invalidateBooking(id);
        } else {
          const id = memberIdOf(n);
          if (!id) throw new Error("Missing invite id");
          try {
            await (answer === "accept" ? team.acceptInvite(id) : team.declineInvite(id));
          } catch (e) {
            if (e instanceof ApiError && e.status === 404) throw new Error(await inviteGoneMessage(id), { cause: e });
            throw e;
          }
          window.dispatchEvent(new Event(COLLAB_CHANGED_EVENT));
        }
        centre.resolve(n.id, texts.done);
        await centre.markRead(n.id);
        toast(texts.ok, "success");
      } catch (e) {
        const message = e instanceof Error ? e.message : "";
        const specific = message.startsWith("Missing") || message.includes("invite");
        toast(specific ? message : texts.fail, "error");
      }
    },
    [centre, toast],
  );

  const value = useMemo<Notifications>(() => ({ ...state, centre, respond }), [state, centre, respond]);
  return <Ctx.Provider value={value}>{children}</Ctx.Provider>;
}
