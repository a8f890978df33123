import { APP_NAME } from "./app-info";

export interface NavItem {
  id: string; // distinct across all groups
  label: string;
  meta?: string;
}

export interface NavGroup {
  title: string; // also tells groups apart
  items: readonly NavItem[];
}

export const NAV_GROUPS: readonly NavGroup[] = [
  {
    title: APP_NAME,
    items: ["Cloud", "Timers", "Inbox", "Problems", "Settings"].map((label) => ({
      id: label.toLowerCase(),
      label,
    })),
  },
];

function findItem(id: string, groups: readonly NavGroup[]): NavItem | undefined {
  for (const group of groups) {
    const item = group.items.find((candidate) => candidate.id === id);
    if (item) return item;
  }
  return undefined;
}

export function labelFor(id: string, groups: readonly NavGroup[] = NAV_GROUPS): string {
  return findItem(id, groups)?.label ?? id;
}

// The section named by the address fragment: an exact id, not decoded, not trimmed.
export function sectionFromHash(hash: string, groups: readonly NavGroup[] = NAV_GROUPS): string | null {
  const fragment = hash.startsWith("#") ? hash.slice(1) : hash;
  return findItem(fragment, groups)?.id ?? null;
}
