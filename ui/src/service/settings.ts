// Addresses of the studio service and its companions. They come from the host at start, so that
// the embedded loopback service and a configured remote service work the same way.
import { app } from "../host";

export interface Settings {
  serviceUrl: string;
  gallerySiteUrl: string;
  imageHostUrl: string;
  videoUrl: string;
  /** Sent as `redirect_scheme` when sign-in starts. */
  deepLinkScheme: string;
  privacyUrl: string;
  /** Opens the embedded service's sign-in pages and exchanges their codes; empty for a remote service. */
  launchKey: string;
  /** The release feed, the same one the host's updater checks. */
  updateFeedUrl: string;
}

const trimSlash = (s: string) => s.replace(/\/+$/, "");

let current: Settings = {
  serviceUrl: "",
  gallerySiteUrl: "",
  imageHostUrl: "",
  videoUrl: "",
  deepLinkScheme: "pelgo",
  privacyUrl: "",
  launchKey: "",
  updateFeedUrl: "",
};

export function settings(): Settings {
  return current;
}

export function configureSettings(s: Partial<Settings>): void {
  const next = { ...current, ...s };
  current = {
    ...next,
    serviceUrl: trimSlash(next.serviceUrl),
    gallerySiteUrl: trimSlash(next.gallerySiteUrl),
    imageHostUrl: trimSlash(next.imageHostUrl),
    videoUrl: trimSlash(next.videoUrl),
  };
}

/** Loads the addresses from the host; must finish before the first request. */
export async function loadSettingsFromHost(): Promise<void> {
  const c = await app.config();
  configureSettings({
    serviceUrl: c.service_url,
    gallerySiteUrl: c.gallery_site_url,
    imageHostUrl: c.image_host_url,
    videoUrl: c.video_url,
    privacyUrl: `${trimSlash(c.gallery_site_url)}/privacy`,
    launchKey: c.launch_key,
    updateFeedUrl: c.update_feed_url,
  });
}
