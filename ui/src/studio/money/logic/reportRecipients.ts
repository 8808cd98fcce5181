// The extra addresses the monthly money report goes to.

export const MAX_RECIPIENTS = 5;
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
export const BAD_EMAIL = "That doesn't look like an email address";

/**
 * The list with the typed address added (trimmed, lower-cased). The owner's own address, one
 * already listed, or any address once the list is full leave it as it was; an address that does
 * not look like one is refused.
 */
export function addRecipient(recipients: string[], typed: string, ownerEmail?: string): { recipients: string[]; error?: string } {
  const address = typed.trim().toLowerCase();
  if (!EMAIL.test(address)) return { recipients, error: BAD_EMAIL };
  if (recipients.length >= MAX_RECIPIENTS || recipients.includes(address) || address === ownerEmail?.trim().toLowerCase()) {
    return { recipients };
  }
  return { recipients: [...recipients, address] };
}
