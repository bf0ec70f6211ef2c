import { numberFormatter, regional } from "./regional";

function numberLocale(): string {
  const f = regional().numberFormat;
  if (f === "1.234,56") return "de-DE";
  if (f === "1 234.56") return "fr-FR";
  return "en-US";
}

export function formatNumber(value: number, options: Intl.NumberFormatOptions = {}): string {
  return numberFormatter(numberLocale(), options).format(value);
}

export function currencySymbol(currency?: string): string {
  const r = regional();
  const code = currency || r.currency || "USD";
  const zero = numberFormatter(r.locale || "en-US", {
    style: "currency",
    currency: code,
    minimumFractionDigits: 0,
    maximumFractionDigits: 0,
  }).format(0);
  return zero.replace(/[\d\s,.]/g, "") || "$";
}

export function formatMoney(amount: number, currency?: string): string {
  const r = regional();
  const code = currency || r.currency || "USD";
  if (r.currencyPosition === "after") {
    const n = numberFormatter(numberLocale(), { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(amount);
    return `${n}${currencySymbol(code)}`;
  }
  return numberFormatter(numberLocale(), { style: "currency", currency: code }).format(amount);
}

export function formatCompactMoney(amount: number, currency?: string): string {
  const abs = Math.abs(amount);
  if (abs < 1000) return formatMoney(amount, currency);
  const r = regional();
  const [divisor, suffix] = abs >= 1e9 ? [1e9, "B"] : abs >= 1e6 ? [1e6, "M"] : [1000, "K"];
  let n = (abs / divisor).toFixed(2);
  if (r.numberFormat === "1.234,56") n = n.replace(".", ",");
  const sign = amount < 0 ? "-" : "";
  const symbol = currencySymbol(currency || r.currency);
  return r.currencyPosition === "after" ? `${sign}${n}${suffix}${symbol}` : `${sign}${symbol}${n}${suffix}`;
}
