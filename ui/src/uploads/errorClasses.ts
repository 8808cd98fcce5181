// Storage answers that mean "this address no longer signs": they are cured by a fresh
// address, not by sending again.

export function isExpiryError(error: string | undefined): boolean {
  const e = (error ?? "").toLowerCase();
  return (
    ["expiredrequest", "request has expired", "expiredtoken", "signature expired", "token expired"].some((t) => e.includes(t)) ||
    ((e.includes("accessdenied") || e.includes("403")) && e.includes("expir"))
  );
}

export function isSignatureError(error: string | undefined): boolean {
  const e = (error ?? "").toLowerCase();
  return isExpiryError(e) || e.includes("signaturedoesnotmatch") || e.includes("authorizationqueryparameterserror");
}
