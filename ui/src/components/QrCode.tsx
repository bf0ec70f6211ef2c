import qrcode from "qrcode-generator";
import { useMemo } from "react";
import "./QrCode.css";

// Drawn in the page from the address alone: the address never leaves it for a renderer elsewhere.
export const QR_SIZE_PX = 180;

export function qrModules(text: string): boolean[][] {
  const code = qrcode(0, "M");
  code.addData(text, "Byte");
  code.make();
  const n = code.getModuleCount();
  return Array.from({ length: n }, (_, r) => Array.from({ length: n }, (_, c) => code.isDark(r, c)));
}

// One module of light margin round the symbol; the symbol is scaled to fill the square.
export function QrCode({ value, label }: { value: string; label: string }) {
  const { path, size } = useMemo(() => {
    const modules = qrModules(value);
    let d = "";
    modules.forEach((row, r) => row.forEach((dark, c) => dark && (d += `M${c + 1} ${r + 1}h1v1h-1z`)));
    return { path: d, size: modules.length + 2 };
  }, [value]);
  return (
    <svg className="kit-qr" role="img" aria-label={label} width={QR_SIZE_PX} height={QR_SIZE_PX} viewBox={`0 0 ${size} ${size}`} shapeRendering="crispEdges" data-modules={size - 2}>
      <rect width={size} height={size} className="kit-qr-light" />
      <path d={path} className="kit-qr-dark" />
    </svg>
  );
}
