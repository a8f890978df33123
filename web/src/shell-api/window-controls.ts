import { invoke } from "./invoke";

// The title bar's window actions. Each ignores whatever it is called with (a click
// event), so it can be handed to onClick as it is.
export interface WindowControls {
  minimize(ignored?: unknown): void;
  toggleMaximize(ignored?: unknown): void;
  close(ignored?: unknown): void;
}

export type Send = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

// The label comes from the shell's page metadata, read locally at each press.
function windowLabel(): string | undefined {
  return globalThis.__mirzuPage?.windowLabel;
}

export function makeWindowControls(send: Send = invoke): WindowControls {
  // Fire and forget: nobody waits for the result, and a refusal must not surface as
  // an unhandled rejection.
  const request = (command: string) => {
    send(command, { label: windowLabel() }).catch(() => {});
  };
  return {
    minimize: () => request("window|minimize"),
    toggleMaximize: () => request("window|toggle_maximize"),
    close: () => request("window|close"),
  };
}

// Decided from the presence flag; the record never changes for the life of the page.
export function controlsFor(shellPresent: unknown, send: Send = invoke): WindowControls | undefined {
  return shellPresent === true ? makeWindowControls(send) : undefined;
}

export const windowControls: WindowControls | undefined = controlsFor(globalThis.__mirzuShell);
