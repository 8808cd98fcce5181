// The studio's public page: its record, a drafted bio, and upload slots for its media.
import type { UploadSlot } from "./music";
import type { UploadFileSpec, VideoUploadSlot } from "./uploads";
import { getJson, send } from "./request";

export interface PortfolioMedia {
  mediaType: "image" | "video";
  storageKey?: string;
  streamUid?: string;
  streamStatus?: string;
  streamMp4Url?: string;
  streamMp4Ready?: boolean;
  posterStorageKey?: string;
  coverStartSeconds?: number;
  sortOrder?: number;
  scene?: string;
  caption?: string;
  isHero?: boolean;
  heroFocalX?: number;
  heroFocalY?: number;
  heroFocalScale?: number;
  isBand?: boolean;
  bandFocalX?: number;
  bandFocalY?: number;
  bandFocalScale?: number;
}

export interface Portfolio {
  studioName?: string;
  location?: string;
  tagline?: string;
  bio?: string;
  portfolioEnabled?: boolean;
  inquiryEnabled?: boolean;
  inquirySlug?: string;
  pageSections?: { key: "hero" | "about" | "work" | "rateCard" | "inquiry"; visible: boolean }[];
  rateCardPricesVisible?: boolean;
  rateCardAddOnsVisible?: boolean;
  whiteLabelEnabled?: boolean;
  theme?: string;
  /** Storage key of the studio logo. */
  logoUrl?: string;
  portfolioPhotos?: PortfolioMedia[];
}

export function getPortfolio(): Promise<Portfolio> {
  return getJson("/me/portfolio");
}

/** The whole record, or `logoUrl` alone after a logo upload. */
export function savePortfolio(p: Portfolio): Promise<Portfolio> {
  return send("PUT", "/me/portfolio", p);
}

export function draftBio(): Promise<{ bio: string }> {
  return send("POST", "/me/portfolio/draft-bio");
}

export function presignPortfolioImage(file: { fileName: string; contentType: string }): Promise<UploadSlot> {
  return send("POST", "/me/portfolio/presign", file);
}

export function portfolioVideoUpload(file: UploadFileSpec): Promise<VideoUploadSlot> {
  return send("POST", "/me/portfolio/video/direct-upload", { file });
}

export function presignPortfolioLogo(contentType: string): Promise<UploadSlot> {
  return send("POST", "/me/portfolio/logo/presign", { contentType });
}
