import { useRef, type ClipboardEvent, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { codeDigits, enteredInBox } from "./rows";

export interface CodeSlotsProps {
  value: string;
  onChange(value: string): void;
  // Enter in any slot.
  onSubmit?(): void;
  label: string;
  disabled?: boolean;
  invalid?: boolean;
  autoFocus?: boolean;
}

// Six one-digit boxes: typing moves on, Backspace moves back, a pasted or typed run of digits fills
// them from the box it lands in.
export function CodeSlots({ value, onChange, onSubmit, label, disabled, invalid, autoFocus }: CodeSlotsProps) {
  const { t } = useTranslation();
  const boxes = useRef<(HTMLInputElement | null)[]>([]);
  const digits = codeDigits(value).padEnd(6, " ").split("");

  const put = (at: number, text: string) => {
    const typed = codeDigits(text);
    const next = digits.slice();
    if (typed === "") next[at] = " ";
    for (let i = 0; i < typed.length && at + i < 6; i++) next[at + i] = typed[i]!;
    const joined = next.join("");
    // A gap ends the code: what follows it cannot be read as part of it.
    const end = joined.indexOf(" ");
    onChange(end < 0 ? joined : joined.slice(0, end) + joined.slice(end).replace(/ /g, ""));
    boxes.current[Math.min(at + Math.max(typed.length, typed === "" ? 0 : 1), 5)]?.focus();
  };

  const onKeyDown = (i: number, e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") {
      e.preventDefault();
      onSubmit?.();
    } else if (e.key === "Backspace" && digits[i] === " " && i > 0) {
      e.preventDefault();
      put(i - 1, "");
      boxes.current[i - 1]?.focus();
    } else if (e.key === "ArrowLeft" && i > 0) boxes.current[i - 1]?.focus();
    else if (e.key === "ArrowRight" && i < 5) boxes.current[i + 1]?.focus();
  };

  const onPaste = (i: number, e: ClipboardEvent<HTMLInputElement>) => {
    e.preventDefault();
    put(i, e.clipboardData.getData("text"));
  };

  return (
    <div className="security-code" role="group" aria-label={label}>
      {digits.map((d, i) => (
        <input
          key={i}
          ref={(el) => void (boxes.current[i] = el)}
          className="security-code-slot"
          inputMode="numeric"
          autoComplete={i === 0 ? "one-time-code" : "off"}
          aria-label={t("security.digit", { n: i + 1 })}
          aria-invalid={invalid || undefined}
          value={d === " " ? "" : d}
          disabled={disabled}
          autoFocus={autoFocus && i === 0}
          onChange={(e) => put(i, enteredInBox(e.target.value, d === " " ? "" : d))}
          onKeyDown={(e) => onKeyDown(i, e)}
          onPaste={(e) => onPaste(i, e)}
          onFocus={(e) => e.target.select()}
        />
      ))}
    </div>
  );
}
