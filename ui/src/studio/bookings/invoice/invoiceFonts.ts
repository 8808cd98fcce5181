// The bundled Liberation Sans faces the PDFs embed, fetched once from the interface's assets.
import boldUrl from "../../../../../assets/fonts/LiberationSans-Bold.ttf?url";
import regularUrl from "../../../../../assets/fonts/LiberationSans-Regular.ttf?url";
import type { PdfFonts } from "./invoicePdf";

let loading: Promise<PdfFonts> | undefined;

async function bytes(url: string): Promise<Uint8Array> {
  const res = await fetch(url);
  if (!res.ok) throw new Error(`Could not load the invoice font (${res.status})`);
  return new Uint8Array(await res.arrayBuffer());
}

export function invoiceFonts(): Promise<PdfFonts> {
  loading ??= Promise.all([bytes(regularUrl), bytes(boldUrl)]).then(([regular, bold]) => ({ regular, bold }));
  // A failed load is tried again next time rather than remembered.
  loading.catch(() => (loading = undefined));
  return loading;
}
