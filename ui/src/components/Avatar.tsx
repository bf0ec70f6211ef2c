import { useState } from "react";
import { avatarColor, initials } from "../lib/format/text";
import "./Avatar.css";

export interface AvatarProps {
  name: string;
  // The picture; pictures come only from the content host, and one that fails to load (refused,
  // gone, offline) gives way to the initials.
  src?: string | null;
  size?: "sm" | "md" | "lg";
  // The initials then sit on this key's palette colour ("account:42"), the same colour wherever
  // the record appears; without one, on the accent.
  colorKey?: string;
  className?: string;
}

export function Avatar({ name, src, size = "md", colorKey, className }: AvatarProps) {
  // Keyed by the picture, so a new picture gets its own try after an old one failed.
  const [failed, setFailed] = useState<string | null>(null);
  const showPicture = !!src && failed !== src;
  return (
    <span
      role="img"
      aria-label={name}
      className={["kit-avatar", `kit-avatar-${size}`, className].filter(Boolean).join(" ")}
      style={colorKey === undefined ? undefined : avatarColor(colorKey)}
      data-color-key={colorKey}
    >
      {/* Under the picture while it loads, and in its place when it fails. */}
      <span className="kit-avatar-initials" aria-hidden="true">
        {initials(name)}
      </span>
      {showPicture && <img src={src} alt="" className="kit-avatar-picture" onError={() => setFailed(src)} draggable={false} />}
    </span>
  );
}
