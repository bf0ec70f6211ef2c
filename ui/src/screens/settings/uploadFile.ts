// The name and type a chosen photo is uploaded under.

export const PHOTO_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "gif"] as const;

// The path's last segment, before any "?"; "photo" when that leaves nothing.
export function photoFileName(path: string): string {
  const last = path.split(/[\\/]/).pop() ?? "";
  const name = last.split("?")[0] ?? "";
  return name || "photo";
}

const TYPES: Record<string, string> = { gif: "image/gif", jpeg: "image/jpeg", jpg: "image/jpeg", png: "image/png", webp: "image/webp" };

export function photoType(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  const ext = dot < 0 ? "" : fileName.slice(dot + 1).toLowerCase();
  return TYPES[ext] ?? "image/jpeg";
}
