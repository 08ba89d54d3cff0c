import type { ReactNode } from "react";

/**
 * The head of a page: its title with an optional line under it, and at the right what acts on the
 * whole page.
 */
export function PageHeader(props: { title: ReactNode; hint?: ReactNode; children?: ReactNode }) {
  return (
    <header className="page-header">
      <div>
        <h1>{props.title}</h1>
        {props.hint !== undefined && <p className="hint">{props.hint}</p>}
      </div>
      {props.children}
    </header>
  );
}
