import type { EncoreTrack, MusicTrack } from "../../service/endpoints/music";
import type { LocalTrack } from "./audioFiles";
import type { TrackRange } from "./trackTimes";

/** What the music dialog hands back: the track, where it starts and stops, and its real length. */
export type MusicChoice = { range: TrackRange; duration: number } & (
  { kind: "search"; track: MusicTrack } | { kind: "favorite"; track: EncoreTrack } | { kind: "upload"; file: LocalTrack }
);
