import type { CSSProperties } from "react";
import "./Skeleton.css";

export interface SkeletonProps {
  // CSS lengths; the default is a line of text's height across its container.
  width?: string;
  height?: string;
  // "text" lines, a "circle" (avatars) or a "block" (cards, pictures).
  shape?: "text" | "circle" | "block";
  // A paragraph of this many lines, the last one shorter.
  lines?: number;
  className?: string;
}

// A placeholder that keeps the place of what is loading, so nothing jumps when it arrives. It is
// hidden from screen readers: the region that loads says so (aria-busy, a Spinner's label).
export function Skeleton({ width, height, shape = "text", lines, className }: SkeletonProps) {
  const cls = ["kit-skeleton", `kit-skeleton-${shape}`, className].filter(Boolean).join(" ");
  const style: CSSProperties = { width, height };
  if (lines && lines > 1) {
    return (
      <span className="kit-skeleton-lines" aria-hidden="true" style={{ width }}>
        {Array.from({ length: lines }, (_, i) => (
          <span key={i} className={cls} style={{ height, width: i === lines - 1 ? "60%" : undefined }} />
        ))}
      </span>
    );
  }
  return <span className={cls} style={style} aria-hidden="true" />;
}
