// Sends one request to the shell. Always answers with a promise, so callers can
// attach their own handling even when the bridge is missing or throws at once.
export function invoke(command: string, args?: Record<string, unknown>): Promise<unknown> {
  const bridge = globalThis.__mirzuBridge;
  if (!bridge) return Promise.reject(new Error("the shell's bridge is not available"));
  try {
    return Promise.resolve(bridge.invoke(command, args));
  } catch (error) {
    return Promise.reject(error);
  }
}
