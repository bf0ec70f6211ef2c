// The regional preferences every formatter reads, through a getter the page installs at start, and
// the cache of the platform's formatter objects (costly to build, so reused).

export interface RegionalPreferences {
  locale?: string;
  language?: string;
  country?: string;
  dateFormat?: string;
  firstDay?: string;
  timeFormat?: string;
  numberFormat?: string;
  currency?: string;
  currencyPosition?: string;
}

export const MISSING = "—";

let getter: (() => RegionalPreferences) | undefined;

export function configureFormatters(get: () => RegionalPreferences): void {
  getter = get;
}

// Read on every call, so a change of the regional preferences shows on the next render.
export function regional(): RegionalPreferences {
  if (!getter) throw new Error("shared-libs: configureFormatters() must be called before using any formatting function");
  return getter() ?? {};
}

const CACHE_LIMIT = 64;
const cache = new Map<string, Intl.DateTimeFormat | Intl.NumberFormat>();

function cached<T extends Intl.DateTimeFormat | Intl.NumberFormat>(key: string, make: () => T): T {
  const hit = cache.get(key);
  if (hit) return hit as T;
  const made = make();
  cache.set(key, made);
  // Map iteration is insertion order: the first key is the oldest entry.
  if (cache.size > CACHE_LIMIT) cache.delete(cache.keys().next().value!);
  return made;
}

export function dateFormatter(locale: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  return cached(`date|${locale}|${JSON.stringify(options)}`, () => new Intl.DateTimeFormat(locale, options));
}

export function numberFormatter(locale: string, options: Intl.NumberFormatOptions = {}): Intl.NumberFormat {
  return cached(`number|${locale}|${JSON.stringify(options)}`, () => new Intl.NumberFormat(locale, options));
}

export function formatterCacheSize(): number {
  return cache.size;
}

export function formatterCacheHas(kind: "date" | "number", locale: string, options: object): boolean {
  return cache.has(`${kind}|${locale}|${JSON.stringify(options)}`);
}
