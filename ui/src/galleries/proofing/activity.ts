// The client's activity on a gallery, read from its detail: who picked, noted, liked and
// downloaded what, per person and per file.
import type { Gallery } from "../../service/endpoints/galleries";
import { s } from "../../lib/plural";
import { baseName, uniqueNames } from "../../service/galleryPicks";

export interface PersonNames {
  email: string;
  names: string[];
}

function perPerson(list: readonly { email?: string; names?: readonly string[] }[]): PersonNames[] {
  return list.flatMap((p) => {
    const names = uniqueNames(p.names ?? []);
    return names.length > 0 ? [{ email: p.email?.trim() || "Someone", names }] : [];
  });
}

/** Each person's picks: duplicates dropped, persons without names left out. */
export function pickedByPerson(g: Gallery): PersonNames[] {
  return perPerson((g.selection_by_email ?? []).map((p) => ({ email: p.email, names: p.selected_file_names })));
}

export function likedByPerson(g: Gallery): PersonNames[] {
  return perPerson((g.liked_by_email ?? []).map((p) => ({ email: p.email, names: p.liked_file_names })));
}

export interface FileNote {
  email: string;
  note: string;
}

/** Non-empty notes by base name of the file, each with who wrote it. */
export function notesByFile(g: Gallery): Map<string, { fileName: string; notes: FileNote[] }> {
  const out = new Map<string, { fileName: string; notes: FileNote[] }>();
  for (const p of g.selection_by_email ?? []) {
    for (const n of p.file_notes ?? []) {
      const note = n.note?.trim() ?? "";
      if (!note) continue;
      const key = baseName(n.file_name);
      const entry = out.get(key) ?? { fileName: n.file_name, notes: [] };
      entry.notes.push({ email: p.email ?? "", note });
      out.set(key, entry);
    }
  }
  return out;
}

export function notesCount(g: Gallery): number {
  let n = 0;
  for (const { notes } of notesByFile(g).values()) n += notes.length;
  return n;
}

/** How often each file (by base name) was downloaded, and by whom. */
export function downloadsByFile(g: Gallery): Map<string, { count: number; emails: string[] }> {
  const out = new Map<string, { count: number; emails: string[] }>();
  for (const p of g.download_activity ?? []) {
    for (const name of p.file_names ?? []) {
      const key = baseName(name);
      const entry = out.get(key) ?? { count: 0, emails: [] };
      entry.count += 1;
      if (p.email && !entry.emails.includes(p.email)) entry.emails.push(p.email);
      out.set(key, entry);
    }
  }
  return out;
}

/** What the large view says of a photo the client already took or liked; null when neither. */
export function alreadyText(downloads: number, liked: boolean): string | null {
  const parts = [downloads > 0 ? `downloaded ${downloads}×` : null, liked ? "hearted by the client" : null].filter((p): p is string => p !== null);
  return parts.length > 0 ? `This photo was already ${parts.join(" and ")}.` : null;
}

export interface Submission {
  email: string;
  submittedAt: string | null;
  picked: string[];
  notes: { fileName: string; note: string }[];
}

/** Each person's submission with its notes, newest first; people who only left notes come last. */
export function submissions(g: Gallery): Submission[] {
  const list = (g.selection_by_email ?? []).flatMap((p): Submission[] => {
    const picked = uniqueNames(p.selected_file_names ?? []);
    const notes = (p.file_notes ?? []).filter((n) => n.note?.trim()).map((n) => ({ fileName: n.file_name, note: n.note.trim() }));
    if (picked.length === 0 && notes.length === 0) return [];
    return [{ email: p.email?.trim() || "Someone", submittedAt: p.submitted_at ?? null, picked, notes }];
  });
  const time = (s: Submission) => (s.submittedAt ? Date.parse(s.submittedAt) || 0 : -Infinity);
  return list.sort((a, b) => time(b) - time(a));
}

export function submissionSummary(sub: Submission): string {
  const n = sub.picked.length;
  const notes = sub.notes.length;
  return `${n} photo${s(n)} picked${notes > 0 ? ` · ${notes} note${s(notes)}` : ""}`;
}

export interface DeliveryEvent {
  kind: "Liked" | "Downloaded";
  fileName: string;
  at: string | null;
}

export interface PersonDelivery {
  email: string;
  liked: number;
  downloads: number;
  events: DeliveryEvent[];
}

const timeOf = (at: string | null) => (at ? Date.parse(at) || 0 : -Infinity);

/** Likes and downloads merged per person, newest first, people with the latest activity first. */
export function deliveryActivity(g: Gallery): PersonDelivery[] {
  const people = new Map<string, PersonDelivery>();
  const person = (email: string | undefined) => {
    const key = email?.trim() || "Someone";
    const p = people.get(key) ?? { email: key, liked: 0, downloads: 0, events: [] };
    people.set(key, p);
    return p;
  };
  for (const l of g.liked_by_email ?? []) {
    const names = uniqueNames(l.liked_file_names ?? []);
    if (names.length === 0) continue;
    const p = person(l.email);
    p.liked += names.length;
    const times = new Map((l.likes ?? []).map((x) => [baseName(x.file_name ?? ""), x.liked_at]));
    for (const fileName of names) p.events.push({ kind: "Liked", fileName, at: times.get(baseName(fileName)) ?? l.liked_at ?? null });
  }
  for (const d of g.download_activity ?? []) {
    const names = d.file_names ?? [];
    if (names.length === 0) continue;
    const p = person(d.email);
    p.downloads += names.length;
    // The times come with each download when the service sends them; else the names alone.
    const timed = (d.downloads ?? []).flatMap((x) => (x.file_names ?? []).map((fileName) => ({ fileName, at: x.created_at ?? null })));
    const events = timed.length === names.length ? timed : names.map((fileName) => ({ fileName, at: null }));
    for (const e of events) p.events.push({ kind: "Downloaded", ...e });
  }
  const list = [...people.values()];
  for (const p of list) p.events.sort((a, b) => timeOf(b.at) - timeOf(a.at));
  const latest = (p: PersonDelivery) => Math.max(...p.events.map((e) => timeOf(e.at)));
  return list.sort((a, b) => latest(b) - latest(a));
}
