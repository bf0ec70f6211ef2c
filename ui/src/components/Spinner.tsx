import { VisuallyHidden } from "radix-ui";
import "./Spinner.css";

export interface SpinnerProps {
  size?: "sm" | "md" | "lg";
  // With a label the spinner is a status a screen reader reads; without one it is decoration
  // beside a text that already says what is going on.
  label?: string;
  className?: string;
}

export function Spinner({ size = "md", label, className }: SpinnerProps) {
  const cls = ["kit-spinner", `kit-spinner-${size}`, className].filter(Boolean).join(" ");
  if (!label) return <span className={cls} aria-hidden="true" />;
  return (
    <span role="status" className="kit-spinner-status">
      <span className={cls} aria-hidden="true" />
      <VisuallyHidden.Root>{label}</VisuallyHidden.Root>
    </span>
  );
}
