// Globals that the shell defines on the page's window before any page script runs.
// Outside the shell (a plain browser on the dev server) none of them exists.
declare global {
  var __mirzuShell: boolean | undefined;
  var __mirzuPage: { readonly windowLabel: string } | undefined;
  var __mirzuBridge: { invoke(command: string, args?: Record<string, unknown>): Promise<unknown> } | undefined;
}

export {};
