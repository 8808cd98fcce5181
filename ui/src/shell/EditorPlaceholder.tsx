import { LogoMark } from "./Logo";

export function EditorPlaceholder({ title, detail }: { title: string; detail: string }) {
  return (
    <div className="editor-placeholder">
      <LogoMark size={44} />
      <h1>{title}</h1>
      <p className="muted">{detail}</p>
      <p className="muted small">This window opens from Photo Album and Galleries.</p>
    </div>
  );
}
