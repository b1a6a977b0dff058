// The command transport's contract as the generated commands use it: `invoke` sends one command with
// its argument object and resolves to the back end's result envelope. The bridge module provides the
// working transport; this stand-in fixes only the contract.

/** The back end's answer to a command: its result value, or the failure value it sent. */
export type Envelope<T> = { status: "ok"; data: T } | { status: "error"; error: unknown };

/** Sends `command` with `args` (camelCase keys) and resolves to its result envelope. */
export async function invoke<T>(command: string, args?: Record<string, unknown>): Promise<Envelope<T>> {
  throw new Error(`no command transport is available for ${command} (${JSON.stringify(args ?? {})})`);
}
