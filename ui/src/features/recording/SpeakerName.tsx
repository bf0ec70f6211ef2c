import { useRef, useState } from "react";

// A speaker's label that turns into a field for a new name: the one rename editor of the panel's
// and the hud's transcripts. Enter and leaving the field commit; Escape leaves it without.
export function SpeakerName(props: {
  label: string;
  // The field's name for a screen reader.
  fieldLabel: string;
  className: string;
  fieldClassName?: string;
  onRename(name: string): void;
  onEditStart?(): void;
}) {
  const [editing, setEditing] = useState(false);
  const cancelled = useRef(false);
  if (!editing) {
    return (
      <button
        type="button"
        className={props.className}
        onClick={() => {
          props.onEditStart?.();
          cancelled.current = false;
          setEditing(true);
        }}
      >
        {props.label}
      </button>
    );
  }
  const finish = (value: string) => {
    setEditing(false);
    if (!cancelled.current) props.onRename(value);
  };
  return (
    <input
      className={props.fieldClassName}
      aria-label={props.fieldLabel}
      defaultValue={props.label}
      autoFocus
      onFocus={(e) => e.currentTarget.select()}
      onBlur={(e) => finish(e.currentTarget.value)}
      onKeyDown={(e) => {
        if (e.key === "Enter") e.currentTarget.blur();
        if (e.key === "Escape") {
          cancelled.current = true;
          e.currentTarget.blur();
        }
      }}
    />
  );
}
