// The title and body of a desktop alert for a notification.
import type { AppNotification } from "../../service/endpoints/notifications";

export function alertText(n: AppNotification): { title: string; body: string } {
  let title = (n.title ?? "").trim() || "Pelgo";
  let body = n.body ?? "";
  const rawHandle = n.type.startsWith("lead.") ? n.meta?.leadHandle : undefined;
  const handle = typeof rawHandle === "string" ? rawHandle.trim().replace(/^@/, "") : "";
  if (!handle || /^\d+$/.test(handle)) return { title, body };
  const at = `@${handle}`;
  const names = (text: string) => text.toLowerCase().includes(handle.toLowerCase());
  if (!names(title)) {
    const lower = title.toLowerCase();
    if (lower === "new message on instagram" || lower === "new message from instagram" || title === "Pelgo") {
      title = `New message from ${at}`;
    } else if (title.startsWith("New message from ")) {
      title = `${title} (${at})`;
    }
  }
  if (body.trim() === "" || (!names(body) && /open pelgo/i.test(body))) {
    body = `${at} messaged you on Instagram. Open Pelgo to read and reply.`;
  }
  return { title, body };
}
