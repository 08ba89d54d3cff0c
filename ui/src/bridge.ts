// The page's only way to the back end: the `window.zarvi` object that the window layer installs
// before this script runs.

export interface BridgeEvent<T = unknown> {
  event: string;
  payload: T;
  id: number;
}

export type Unlisten = () => Promise<void>;

export interface ZarviBridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (e: BridgeEvent) => void): Promise<Unlisten>;
  open(url: string): Promise<void>;
}

declare global {
  interface Window {
    zarvi: ZarviBridge;
    __ZARVI_ENDPOINTS__?: Partial<Record<string, string>>;
  }
}

function bridge(): ZarviBridge {
  return window.zarvi;
}

/** Calls a back-end command; resolves with its decoded result, rejects with the error text. */
export function invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return bridge().invoke(name, args) as Promise<T>;
  } catch (err) {
    return Promise.reject(String(err));
  }
}

/**
 * Subscribes to a back-end event. The handler receives the payload only. The returned function
 * removes the subscription; called before the registration completes, it removes it as soon as
 * the registration is confirmed, so no handler outlives its component.
 */
export function subscribe<T>(event: string, handler: (payload: T) => void): () => void {
  let gone = false;
  let registration: Promise<Unlisten>;
  try {
    registration = bridge().listen(event, (e) => {
      if (!gone) handler(e.payload as T);
    });
  } catch (err) {
    registration = Promise.reject(err);
  }
  const pending = registration.catch((err) => {
    logFailure(`listen ${event}`)(err);
    return null;
  });
  return () => {
    gone = true;
    void pending.then((unlisten) => (unlisten ? unlisten().catch(logFailure(`unlisten ${event}`)) : undefined));
  };
}

/** Opens an address in the system's default handler; failures are ignored by the callers. */
export function openExternal(url: string): Promise<void> {
  return Promise.resolve().then(() => bridge().open(url));
}

/** A rejection as the pages show it: plain strings as they are, errors as "Error: message". */
export function errorText(err: unknown): string {
  return String(err);
}

/**
 * A rejection handler for calls whose failure the page does not show: the failure goes to the
 * page's log with the command it came from.
 */
export function logFailure(what: string): (err: unknown) => void {
  return (err) => console.error(`${what}: ${errorText(err)}`);
}
