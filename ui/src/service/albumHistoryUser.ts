// The user whose album history the album tools read and write; set at sign-in, forgotten at sign-out.
let userId: string | null = null;

export function setAlbumHistoryUser(id: string | null): void {
  userId = id;
}

export function albumHistoryUser(): string | null {
  return userId;
}
