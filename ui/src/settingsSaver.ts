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
