import type { ReactNode } from "react";

/** One section of the Tuning page: a title, then its content. */
export function TuningSection(props: { title: string; children: ReactNode }) {
  return (
    <section className="tuning-section">
      <div className="tuning-section-title">{props.title}</div>
      {props.children}
    </section>
  );
}
