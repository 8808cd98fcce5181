// "?states=1": the interface's empty, loading and error states side by side, for design review.
import { Splash } from "./Splash";
import { section } from "./navigation/routes";
import { SectionPlaceholder } from "./screens/SectionPlaceholder";
import { SECTIONS } from "./sections";

export function StatesPreview() {
  return (
    <div className="states-preview">
      <h1>Interface states</h1>
      <div className="states-grid">
        <figure>
          <div className="frame">
            <Splash />
          </div>
          <figcaption>Splash</figcaption>
        </figure>
        {SECTIONS.map((s) => (
          <figure key={s.id}>
            <div className="frame">
              <SectionPlaceholder route={section(s.id)} />
            </div>
            <figcaption>{s.label} — empty</figcaption>
          </figure>
        ))}
        <figure>
          <div className="frame pad">
            <div className="error-box">Session expired. Please sign in again.</div>
          </div>
          <figcaption>Error</figcaption>
        </figure>
        <figure>
          <div className="frame pad">
            <div className="empty small">Loading…</div>
          </div>
          <figcaption>Loading</figcaption>
        </figure>
      </div>
    </div>
  );
}
