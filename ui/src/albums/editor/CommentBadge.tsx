// The count of a spread's open client comments.
import { badgeText, s } from "../../lib/plural";

export function CommentBadge({ n }: { n: number | undefined }) {
  return n ? (
    <span className="comment-badge" aria-label={`${n} open comment${s(n)}`}>
      {badgeText(n)}
    </span>
  ) : null;
}
