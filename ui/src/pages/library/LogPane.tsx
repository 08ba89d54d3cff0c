import { useLayoutEffect, useRef } from "react";
import type { LogLine } from "../../types";

/**
 * The log of one instance. A new line of it scrolls the pane to its end when the pane was at its
 * end (a player who scrolled up to read stays where they are); nothing around the pane moves, and
 * lines of other instances move nothing.
 */
export function LogPane({ lines }: { lines: LogLine[] }) {
  const pane = useRef<HTMLDivElement>(null);
  // The pane's content height before the last lines came: it was at its end when its view
  // reached that height.
  const height = useRef(0);
  const last = lines[lines.length - 1];
  useLayoutEffect(() => {
    const p = pane.current;
    if (!p) return;
    if (p.scrollTop + p.clientHeight >= height.current - 4) p.scrollTop = p.scrollHeight;
    height.current = p.scrollHeight;
  }, [last]);
  return (
    <div className="detail-card">
      <div className="detail-card-title">Spiel-Log</div>
      <div className="log-pane" ref={pane}>
        {lines.map((l, i) => (
          <div key={i} className={`log-line ${l.stream}`}>
            {l.line}
          </div>
        ))}
      </div>
    </div>
  );
}
