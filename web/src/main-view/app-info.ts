export const APP_NAME = "Mirzu";
export const APP_VERSION = "0.1.0";

// The design base is named by its major and minor parts only.
export function shortVersion(version: string): string {
  return version.split(".").slice(0, 2).join(".");
}

export const BASE_VERSION = shortVersion("1.0.0");

export const SEP = " \u00B7 ";

export const VERSION_LINE = `${APP_VERSION}${SEP}base ${BASE_VERSION}`;
