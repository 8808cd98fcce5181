import { LogoMark } from "./Logo";

export function Splash() {
  return (
    <div className="splash" data-testid="splash">
      <div className="splash-inner">
        <LogoMark size={72} />
        <div className="splash-name">Pelgo</div>
        <div className="splash-dots" aria-label="Loading"><i /><i /><i /></div>
      </div>
    </div>
  );
}
