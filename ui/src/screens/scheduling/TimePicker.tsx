import { useEffect, useState } from "react";
import { TextInput, type TextInputProps } from "../../components";
import { parseTime, showTime, type TimeFormat } from "./time";
import { regional } from "../../lib/format";

// The user's time format; "12h" unless the regional preferences say otherwise.
export function useTimeFormat(): TimeFormat {
  // Read on each render, so a change in the regional settings shows on the next one.
  try {
    return regional().timeFormat === "24h" ? "24h" : "12h";
  } catch {
    return "12h";
  }
}

// A 24-hour value shown and typed in the user's form. Each accepted text reports its value at
// once; leaving the field with an unaccepted text puts back the last accepted value.
export function TimePicker({ value, onChange, format, ...rest }: { value: string; onChange(value: string): void; format?: TimeFormat } & Omit<TextInputProps, "value" | "onChange">) {
  const own = useTimeFormat();
  const f = format ?? own;
  const [text, setText] = useState(showTime(value, f));
  const [accepted, setAccepted] = useState(value);
  useEffect(() => {
    setText(showTime(value, f));
    setAccepted(value);
  }, [value, f]);
  return (
    <TextInput
      {...rest}
      inputMode="text"
      value={text}
      onChange={(e) => {
        const next = e.target.value;
        setText(next);
        const parsed = parseTime(next, f);
        if (parsed !== null) {
          setAccepted(parsed);
          onChange(parsed);
        }
      }}
      onBlur={(e) => {
        if (parseTime(text, f) === null) setText(showTime(accepted, f));
        rest.onBlur?.(e);
      }}
    />
  );
}
