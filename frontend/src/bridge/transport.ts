// The front end's transport to the back end over the application's loopback HTTP bridge: command
// calls answered by a result envelope, back-end events by name, and events a page sends to every
// window or to one. The generated command bindings call `invoke`; pages subscribe with `listen` and
// `once`.
//
// Every request goes to the page's own origin with its cookies (`credentials: "same-origin"`): the
// bridge signed the page in with an HttpOnly cookie when it was first opened, and refuses anything
// else. Calls name the page's window in the X-Veltra-Window header; the page's one event stream names
// it in its address, so events sent to this window with `emitTo` reach it and no other.
//
// A failure the back end answers (the command's error, or a body it could not read) resolves to an
// envelope with status "error" and is never thrown; a broken transport (no network answer, a refused
// sign-in, an answer that is not an envelope) rejects.

export type Envelope<T> = { status: "ok"; data: T } | { status: "error"; error: unknown };

// One back-end event as handlers receive it; handlers read `payload`.
export type BackendEvent<T = unknown> = { event: string; id: number; payload: T };

export type EventHandler<T = unknown> = (event: BackendEvent<T>) => void;

export type UnlistenFn = () => void;

const WINDOW_HEADER = "X-Veltra-Window";

// The label of the window this page runs in, from the page it is: "workspace-selector" and
// "quick-pane" for their pages, "main" for the main page and its routes.
export function currentWindowLabel(): string {
  const path = typeof location === "undefined" ? "/" : location.pathname;
  for (const label of ["workspace-selector", "quick-pane"]) {
    if (path === `/${label}` || path === `/${label}.html`) return label;
  }
  return "main";
}

function isEnvelope(value: unknown): value is Envelope<unknown> {
  if (typeof value !== "object" || value === null) return false;
  const record = value as Record<string, unknown>;
  return (record.status === "ok" && "data" in record) || (record.status === "error" && "error" in record);
}

// The envelope of a bridge answer. Answers of status 200 (the command's own answer), 400 and 413 (a
// body the bridge could not read) carry one; anything else is a transport failure and rejects.
async function readEnvelope<T>(response: Response, what: string): Promise<Envelope<T>> {
  const text = await response.text();
  let body: unknown = undefined;
  try {
    body = JSON.parse(text);
  } catch {
    // Not JSON: reported below.
  }
  if ((response.status === 200 || response.status === 400 || response.status === 413) && isEnvelope(body)) {
    return body as Envelope<T>;
  }
  const detail = isEnvelope(body) && body.status === "error" ? String(body.error) : text.trim();
  throw new Error(`${what} failed: the bridge answered HTTP ${response.status}${detail ? `: ${detail}` : ""}`);
}

// Calls a back-end command with its camelCase arguments (none: no argument object is sent) and
// resolves to its result envelope.
export async function invoke<T>(command: string, args?: Record<string, unknown>): Promise<Envelope<T>> {
  const response = await fetch(`/api/invoke/${encodeURIComponent(command)}`, {
    method: "POST",
    credentials: "same-origin",
    headers: { "Content-Type": "application/json", [WINDOW_HEADER]: currentWindowLabel() },
    body: args === undefined ? "" : JSON.stringify(args),
  });
  return readEnvelope<T>(response, `command ${command}`);
}

async function postEvent(body: { event: string; payload: unknown; target?: string }): Promise<void> {
  const response = await fetch("/api/emit", {
    method: "POST",
    credentials: "same-origin",
    headers: { "Content-Type": "application/json", [WINDOW_HEADER]: currentWindowLabel() },
    body: JSON.stringify(body),
  });
  const envelope = await readEnvelope<null>(response, `event ${body.event}`);
  if (envelope.status === "error") throw new Error(`event ${body.event} was not sent: ${String(envelope.error)}`);
}

// Sends an event to every subscriber: every window and the back end.
export function emit(event: string, payload?: unknown): Promise<void> {
  return postEvent({ event, payload: payload ?? null });
}

// Sends an event to one window, by its label.
export function emitTo(windowLabel: string, event: string, payload?: unknown): Promise<void> {
  return postEvent({ event, payload: payload ?? null, target: windowLabel });
}

// The page's one event stream, opened with the first subscription and closed with the last.
// EventSource reconnects by itself when the stream drops; events sent meanwhile are not replayed.
class EventStreamHub {
  private source: EventSource | null = null;
  private opened: Promise<void> | null = null;
  private readonly handlers = new Map<string, Set<EventHandler>>();
  private readonly dispatchers = new Map<string, (message: MessageEvent) => void>();

  async add(name: string, handler: EventHandler): Promise<void> {
    let set = this.handlers.get(name);
    if (!set) {
      set = new Set();
      this.handlers.set(name, set);
    }
    set.add(handler);
    const source = this.ensureSource();
    if (!this.dispatchers.has(name)) {
      const dispatch = (message: MessageEvent) => this.dispatch(name, message);
      this.dispatchers.set(name, dispatch);
      source.addEventListener(name, dispatch as EventListener);
    }
    try {
      await this.opened;
    } catch (error) {
      this.remove(name, handler);
      throw error;
    }
  }

  remove(name: string, handler: EventHandler): void {
    const set = this.handlers.get(name);
    if (!set || !set.delete(handler)) return;
    if (set.size > 0) return;
    this.handlers.delete(name);
    const dispatch = this.dispatchers.get(name);
    if (dispatch && this.source) this.source.removeEventListener(name, dispatch as EventListener);
    this.dispatchers.delete(name);
    if (this.handlers.size === 0) this.closeSource();
  }

  private ensureSource(): EventSource {
    if (this.source) return this.source;
    const source = new EventSource(`/api/events?window=${encodeURIComponent(currentWindowLabel())}`);
    this.source = source;
    this.opened = new Promise<void>((resolve, reject) => {
      source.addEventListener("open", () => resolve(), { once: true });
      source.addEventListener("error", () => {
        // A refused stream (not signed in, bridge gone) is closed for good; a dropped one reconnects.
        if (source.readyState === EventSource.CLOSED) {
          reject(new Error("the event stream of the bridge is unavailable"));
          if (this.source === source) this.closeSource();
        }
      });
    });
    // A rejection nobody awaits (every subscriber already gone) is not an unhandled one.
    this.opened.catch(() => undefined);
    return source;
  }

  private closeSource(): void {
    this.source?.close();
    this.source = null;
    this.opened = null;
    this.dispatchers.clear();
  }

  private dispatch(name: string, message: MessageEvent): void {
    let event: BackendEvent;
    try {
      event = JSON.parse(String(message.data)) as BackendEvent;
    } catch (error) {
      console.warn(`Malformed ${name} event from the bridge`, error);
      return;
    }
    // A copy: a handler may unsubscribe itself (or others) while the event is handed out.
    for (const handler of [...(this.handlers.get(name) ?? [])]) {
      try {
        handler(event);
      } catch (error) {
        console.error(`Handler of ${name} failed`, error);
      }
    }
  }
}

const streams = new EventStreamHub();

// Subscribes `handler` to the back-end events named `name` and resolves, once the stream is open, to
// the function that unsubscribes it. Rejects when the bridge refuses the event stream.
export async function listen<T>(name: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const stored = handler as EventHandler;
  await streams.add(name, stored);
  return () => streams.remove(name, stored);
}

// As `listen`, for one event: the subscription ends before that event reaches the handler.
export async function once<T>(name: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  let done = false;
  const wrapper: EventHandler = (event) => {
    if (done) return;
    done = true;
    streams.remove(name, wrapper);
    handler(event as BackendEvent<T>);
  };
  await streams.add(name, wrapper);
  return () => streams.remove(name, wrapper);
}
