// [label, value]; labels within one status list are distinct and serve as keys.
export type StatusEntry = readonly [label: string, value: string];
