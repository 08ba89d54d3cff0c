// The RAM slider of the instance's RAM editor and of the settings page: a label, the value in GB
// and a range input in 512 MB steps.
import { RAM_STEP, scaleMaxText, scaleMinText } from "../ram";
import { gbText } from "../util";

export function RamSlider(props: {
  label: string;
  value: number;
  min: number;
  max: number;
  /** Every move of the slider. */
  onChange: (v: number) => void;
  /** The value when the slider is let go (mouse or touch). */
  onRelease?: (v: number) => void;
  /** The editor's small form: label beside the value, no subtitle and no scale. */
  compact?: boolean;
  subtitle?: string;
}) {
  const { onRelease } = props;
  const release = onRelease
    ? (e: { currentTarget: HTMLInputElement }) => onRelease(Math.round(Number(e.currentTarget.value)))
    : undefined;
  return (
    <div className={props.compact ? "ram-row compact" : "ram-row"}>
      <div className="ram-head">
        {props.compact ? (
          <span className="ram-label">{props.label}</span>
        ) : (
          <div>
            <div className="ram-label">{props.label}</div>
            {props.subtitle && <p className="hint">{props.subtitle}</p>}
          </div>
        )}
        <span className="ram-value">
          <span className="ram-value-num">{gbText(props.value)}</span>
          <span className="ram-value-unit">GB</span>
        </span>
      </div>
      <input
        className="ram-slider"
        type="range"
        aria-label={props.label}
        min={props.min}
        max={props.max}
        step={RAM_STEP}
        value={props.value}
        onChange={(e) => props.onChange(Math.round(Number(e.target.value)))}
        onMouseUp={release}
        onTouchEnd={release}
      />
      {!props.compact && (
        <div className="ram-scale">
          <span>{scaleMinText(props.min)} GB</span>
          <span>{scaleMaxText(props.max)} GB</span>
        </div>
      )}
    </div>
  );
}
