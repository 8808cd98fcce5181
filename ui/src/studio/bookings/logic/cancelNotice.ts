// What the cancel dialog tells the user about money already collected on the booking.

/** The dialog's paragraphs, from the paid amount and the balance still due. */
export function cancelNotice(paid: number, balance: number, format: (amount: number) => string): string[] {
  if (!(paid > 0)) return ["This booking will be marked as cancelled. You can restore it later from the Cancelled tab."];
  return [
    balance > 0 ? `${format(paid)} was collected (${format(balance)} still outstanding).` : `${format(paid)} was collected in full.`,
    "Cancelling does not refund the client — handle any refund outside Pelgo.",
    "The client will lose access to the invoice link and gallery.",
    "You can restore this booking later from the Cancelled tab.",
  ];
}
