import { Component, type ComponentType, type ReactNode } from "react";

/**
 * Keeps a page's fault inside the page: a render error shows a notice in its place and the rest
 * of the window (sidebar, other pages) stays usable. Leaving the page and coming back (a new
 * key) tries again.
 */
export class PageBoundary extends Component<{ children: ReactNode }, { failed: string | null }> {
  state = { failed: null as string | null };

  static getDerivedStateFromError(err: unknown) {
    return { failed: String(err) };
  }

  render() {
    if (this.state.failed !== null) {
      return (
        <div className="page">
          <div className="error-box">Diese Seite konnte nicht angezeigt werden: {this.state.failed}</div>
        </div>
      );
    }
    return this.props.children;
  }
}

/** A page of the registry behind its own boundary. */
export function bounded<P extends object>(View: ComponentType<P>): ComponentType<P> {
  const Bounded = (props: P) => (
    <PageBoundary>
      <View {...props} />
    </PageBoundary>
  );
  Bounded.displayName = `Bounded(${View.displayName ?? View.name})`;
  return Bounded;
}
