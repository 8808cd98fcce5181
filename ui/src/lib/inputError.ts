/** A value given to the bookings or money arithmetic that cannot be used; the message is for the user. */
export class InputError extends Error {
  override name = "InputError";
}
