// The product mark, drawn inline so the entry page needs no network or extra file.
export function LogoMark({ size = 40 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 48 48" aria-hidden="true" className="logo-mark">
      <rect x="2" y="2" width="44" height="44" rx="13" fill="var(--brand)" />
      <circle cx="24" cy="24" r="11.5" fill="none" stroke="var(--on-brand)" strokeWidth="3.2" />
      <circle cx="24" cy="24" r="4.2" fill="var(--on-brand)" />
      <circle cx="35.5" cy="12.5" r="2.6" fill="var(--on-brand)" />
    </svg>
  );
}

export function Wordmark() {
  return (
    <span className="wordmark">
      <LogoMark size={28} />
      <span>Pelgo</span>
    </span>
  );
}
