// One audio element that plays a track's address on request; a newer request makes an older
// one that is still fetching its address stale. Addresses are fetched once per track.
import { useCallback, useEffect, useRef, useState } from "react";

export function useTrackPlayer(onFailure: () => void) {
  const audio = useRef<HTMLAudioElement | null>(null);
  const urls = useRef(new Map<string, Promise<string>>());
  const latest = useRef(0);
  const [playing, setPlaying] = useState<string | null>(null);

  const address = useCallback((id: string, fetchUrl: () => Promise<string>) => {
    let url = urls.current.get(id);
    if (!url) {
      url = fetchUrl();
      urls.current.set(id, url);
      url.catch(() => urls.current.delete(id));
    }
    return url;
  }, []);

  const toggle = useCallback(
    async (id: string, fetchUrl: () => Promise<string>) => {
      const el = audio.current;
      if (!el) return;
      const seq = ++latest.current;
      if (playing === id) {
        el.pause();
        setPlaying(null);
        return;
      }
      el.pause();
      try {
        const url = await address(id, fetchUrl);
        if (seq !== latest.current) return;
        if (el.src !== url) el.src = url;
        setPlaying(id);
        await el.play();
      } catch {
        if (seq !== latest.current) return;
        setPlaying(null);
        onFailure();
      }
    },
    [playing, address, onFailure],
  );

  const stop = useCallback(() => {
    latest.current += 1;
    audio.current?.pause();
    setPlaying(null);
  }, []);

  useEffect(() => () => audio.current?.pause(), []);
  return { audio, playing, toggle, stop, address, onEnded: () => setPlaying(null) };
}
