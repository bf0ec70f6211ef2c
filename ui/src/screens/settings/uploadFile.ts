// The name and type a file picked in the settings (a profile photo, a project logo, a knowledge
// document) is uploaded under.

export const IMAGE_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "gif"] as const;

// The path's last segment, before any "?"; `fallback` when that leaves nothing.
export function uploadFileName(path: string, fallback: string): string {
  const last = path.split(/[\\/]/).pop() ?? "";
  const name = last.split("?")[0] ?? "";
  return name || fallback;
}

const IMAGE_TYPES: Record<string, string> = { gif: "image/gif", jpeg: "image/jpeg", jpg: "image/jpeg", png: "image/png", webp: "image/webp" };

// By extension; anything else goes as JPEG.
export function imageType(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  const ext = dot < 0 ? "" : fileName.slice(dot + 1).toLowerCase();
  return IMAGE_TYPES[ext] ?? "image/jpeg";
}
