// How a live notification announces itself: a chime in a focused window, else a desktop alert.
import { showDesktopNotification } from "../../host";
import type { AppNotification } from "../../service/endpoints/notifications";
import { alertText } from "./alertText";
import { playChime } from "./chime";

export interface AlertChannels {
  windowFocused: () => boolean;
  chime: () => void;
  desktop: (title: string, body: string) => Promise<void>;
}

export const defaultChannels: AlertChannels = {
  windowFocused: () => document.visibilityState === "visible" && document.hasFocus(),
  chime: playChime,
  desktop: (title, body) => showDesktopNotification(title, body),
};

export function giveAlert(n: AppNotification, channels: AlertChannels = defaultChannels): void {
  if (channels.windowFocused()) {
    channels.chime();
    return;
  }
  const { title, body } = alertText(n);
  void channels.desktop(title, body).catch((e: unknown) => console.warn("[notifications] desktop alert failed", e));
}
