// Sends settings saves one at a time; while a save is under way only the newest change waits,
// so the stored settings always end as the last change made.

export class LatestSaver<T> {
  private inFlight = false;
  private pending: { value: T } | null = null;

  constructor(
    private readonly save: (value: T) => Promise<unknown>,
    private readonly onSaved: () => void,
  ) {}

  submit(value: T): void {
    if (this.inFlight) {
      this.pending = { value };
      return;
    }
    this.start(value);
  }

  private start(value: T): void {
    this.inFlight = true;
    this.save(value).then(
      () => this.finish(true),
      () => this.finish(false),
    );
  }

  private finish(ok: boolean): void {
    this.inFlight = false;
    if (ok) this.onSaved();
    const next = this.pending;
    this.pending = null;
    if (next) this.start(next.value);
  }
}

/**
 * Runs the page's saves strictly one after another, in the order they were made. A save given a
 * key replaces a not yet started save of the same key and goes to the end of the queue, so a
 * whole-record save always carries the newest record and never runs before a flag set after it
 * was made.
 */
export class SaveQueue {
  private running = false;
  private jobs: { key: string | null; run: () => Promise<unknown> }[] = [];

  submit(run: () => Promise<unknown>, key: string | null = null): void {
    if (key !== null) this.jobs = this.jobs.filter((j) => j.key !== key);
    this.jobs.push({ key, run });
    if (!this.running) this.next();
  }

  private next(): void {
    const job = this.jobs.shift();
    if (!job) {
      this.running = false;
      return;
    }
    this.running = true;
    let p: Promise<unknown>;
    try {
      p = job.run();
    } catch (e) {
      p = Promise.reject(e);
    }
    p.then(
      () => this.next(),
      () => this.next(),
    );
  }
}
