export const STILL_MS = 80;
export const RECAL_MS = 160;
export const SWAP_MS = 390;
