/**
 * A switch of a Tuning section: "Status:" with a pill saying which way it stands, then a button
 * to turn it on and one to turn it off; each is free only where it would change something.
 */
export function OnOffSwitch(props: {
  on: boolean;
  /** The pill's texts, on and off. */
  states: [string, string];
  /** The buttons' texts, on and off. */
  buttons: [string, string];
  /** Both buttons are held (an action runs, or nothing is chosen). */
  held?: boolean;
  onSet: (on: boolean) => void;
}) {
  const { on, held = false } = props;
  return (
    <>
      <div className="pvp-boost-row">
        Status:
        <span className={on ? "pill on" : "pill off"}>{on ? props.states[0] : props.states[1]}</span>
      </div>
      <div className="tuning-buttons">
        <button type="button" className="btn primary" disabled={held || on} onClick={() => props.onSet(true)}>
          {props.buttons[0]}
        </button>
        <button type="button" className="btn ghost" disabled={held || !on} onClick={() => props.onSet(false)}>
          {props.buttons[1]}
        </button>
      </div>
    </>
  );
}
