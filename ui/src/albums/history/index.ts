export {
  completeHistoryEntry,
  createHistoryEntry,
  deleteHistoryEntry,
  discardGeneratingEntry,
  getHistoryEntry,
  listHistory,
  updateHistoryEntry,
  HISTORY_LIMIT,
  type NewHistoryEntry,
} from "./historyEntries";
export { HISTORY_CHANGED, readLocalDraft, saveLocalDraft, draftOwner, type LocalDraft } from "./historyStore";
export { findReusableEntry, type ReuseQuery } from "./reuse";
export { migrateLegacyHistory } from "./migration";
export { openHistoryEntry, openServerDraft } from "./reopen";
