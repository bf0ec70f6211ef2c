import { beforeEach, describe, expect, it } from "vitest";
import {
  avatarColor,
  AVATAR_PALETTE,
  configureFormatters,
  formatCompactMoney,
  formatDate,
  formatDuration,
  formatDurationMs,
  formatMoney,
  formatNumber,
  formatLastSeen,
  formatRelativeTime,
  formatterCacheHas,
  formatterCacheSize,
  formatTime,
  hash32,
  htmlToText,
  isValidDate,
  nowInTimeZone,
  organizationTimeZone,
  parseDate,
  systemTimeZone,
  timestampValue,
  toError,
  toSnakeCase,
  toTitleCase,
  validDomain,
  type RegionalPreferences,
} from "./index";

// WCAG's contrast ratio, written apart from the code under test.
function contrastRatio(a: string, b: string): number {
  const lum = (hex: string) =>
    [1, 3, 5]
      .map((i) => parseInt(hex.slice(i, i + 2), 16) / 255)
      .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4))
      .reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

let prefs: RegionalPreferences = {};
beforeEach(() => {
  prefs = { locale: "en-US", numberFormat: "1,234.56", currency: "USD", currencyPosition: "before", timeFormat: "12h" };
  configureFormatters(() => prefs);
});

describe("before configuration", () => {
  it("every formatter fails with the library's text", () => {
    configureFormatters(undefined as unknown as () => RegionalPreferences);
    expect(() => formatMoney(1)).toThrow(
      "shared-libs: configureFormatters() must be called before using any formatting function",
    );
  });
});

describe("money", () => {
  it.each([
    [{ numberFormat: "1.234,56", currencyPosition: "after" }, 1_234_567, "1,23M$"],
    [{ currencyPosition: "before" }, 999, "$999.00"],
    [{ currencyPosition: "before" }, -2_500, "-$2.50K"],
    [{ currencyPosition: "before" }, 3_200_000_000, "$3.20B"],
    [{ numberFormat: "1.234,56", currencyPosition: "after" }, 999, "999,00$"],
  ])("%j %d in compact form reads %s", (over, amount, want) => {
    prefs = { ...prefs, ...over };
    expect(formatCompactMoney(amount)).toBe(want);
  });

  it("writes the amount before the symbol with two fraction digits when the position is after", () => {
    prefs = { ...prefs, locale: "de-DE", numberFormat: "1.234,56", currency: "EUR", currencyPosition: "after" };
    expect(formatMoney(1234.5)).toBe("1.234,50€");
  });

  it("reads the preferences on every call, so a change shows without rebuilding anything", () => {
    expect(formatMoney(5)).toBe("$5.00");
    prefs = { ...prefs, currencyPosition: "after" };
    expect(formatMoney(5)).toBe("5.00$");
  });
});

describe("dates", () => {
  it("reads a ten-character day text as local midnight", () => {
    const d = parseDate("2024-03-09")!;
    expect([d.getFullYear(), d.getMonth(), d.getDate(), d.getHours(), d.getMinutes()]).toEqual([2024, 2, 9, 0, 0]);
  });

  it.each([
    [1_700_000_000, 1_700_000_000_000],
    [1_700_000_000_000, 1_700_000_000_000],
  ])("reads the number %d as the instant %d", (value, ms) => {
    expect(parseDate(value)!.getTime()).toBe(ms);
  });

  it.each([
    [null, "—"],
    ["", "—"],
    ["not a date", "—"],
    ["2024-03-09", "Mar 9"],
  ])("date of %j is %j", (value, want) => {
    expect(formatDate(value)).toBe(want);
  });

  it("orders the fields by the date format when no locale is set", () => {
    prefs = { dateFormat: "DD/MM/YYYY" };
    expect(formatDate("2024-03-09", { year: true })).toBe("9 Mar 2024");
    prefs = { dateFormat: "MM/DD/YYYY" };
    expect(formatDate("2024-03-09", { year: true })).toBe("Mar 9, 2024");
  });

  it("uses a 12-hour clock exactly when the time format says so", () => {
    const at = new Date(2024, 2, 9, 15, 4);
    expect(formatTime(at)).toBe("03:04 PM");
    prefs = { ...prefs, timeFormat: "24h" };
    expect(formatTime(at)).toBe("15:04");
    expect(formatTime("nonsense")).toBe("");
  });

  it.each([
    ["", 0],
    [null, 0],
    [42, 42],
    ["1700000000000", 1_700_000_000_000],
    ["2024-01-01T00:00:00Z", Date.UTC(2024, 0, 1)],
    ["soon", 0],
  ])("timestamp of %j is %d", (value, want) => {
    expect(timestampValue(value)).toBe(want);
  });

  it("tells valid dates from invalid ones", () => {
    expect([isValidDate("2024-13-40T00:00:00Z"), isValidDate("2024-02-03"), isValidDate(undefined)]).toEqual([false, true, false]);
  });
});

describe("relative time", () => {
  const now = Date.UTC(2025, 5, 1, 12, 0, 0);
  it.each([
    [29, "just now"],
    [59, "just now"],
    [60, "1m ago"],
    [-3600, "just now"],
    [3 * 3600, "3h ago"],
    [86_400, "1d ago"],
    [13 * 86_400, "1wk ago"],
    [2_592_000, "1mo ago"],
    [2 * 31_536_000, "2yr ago"],
  ])("%d s in the past reads %s", (ago, want) => {
    expect(formatRelativeTime(now - ago * 1000, now)).toBe(want);
  });
});

describe("last seen", () => {
  const now = Date.parse("2026-12-17T12:00:00Z");
  it.each([
    ["an ISO time stamp", "2026-12-16T12:00:00.000Z", "1d ago"],
    ["epoch milliseconds", String(now - 3 * 3600_000), "3h ago"],
    ["epoch seconds", String(Math.floor(now / 1000) - 120), "2m ago"],
    ["the cloud's own words", "2 days ago", "2 days ago"],
    ["a bare date, which is no moment", "2026-12-16", "2026-12-16"],
    ["a time stamp that is no date", "2026-13-45T99:00:00Z", "2026-13-45T99:00:00Z"],
  ])("%s reads as shown", (_, text, want) => expect(formatLastSeen(text, now)).toBe(want));
});

describe("durations", () => {
  it.each([
    [0, "00:00"],
    [-5, "00:00"],
    [59.9, "00:59"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [36_061, "10:01:01"],
  ])("%d s is %s", (s, want) => expect(formatDuration(s)).toBe(want));

  it("cuts milliseconds to whole seconds first", () => expect(formatDurationMs(61_999)).toBe("01:01"));
});

describe("text", () => {
  it("gives speaker keys their own palette entry and hashes the rest", () => {
    expect(avatarColor("mic:3")).toEqual({ background: AVATAR_PALETTE[3], color: "#ffffff" });
    // Every colour of the palette carries its initials at 4.5:1 or better: white on "#179fd4"
    // (3.0) would not, so it takes the dark text.
    expect(avatarColor("mic:4")).toEqual({ background: "#179fd4", color: "#14161a" });
    for (let i = 0; i < AVATAR_PALETTE.length; i++) {
      const { background, color } = avatarColor(`mic:${i}`);
      expect(contrastRatio(background, color), background).toBeGreaterThanOrEqual(4.5);
    }
    expect(avatarColor("loop:43").background).toBe(AVATAR_PALETTE[3]);
    // Past what a double holds the index still comes from the digits: 10^400 - 1 is 39 modulo 40.
    expect(avatarColor(`loop:${"9".repeat(400)}`).background).toBe(AVATAR_PALETTE[39]);
    expect(avatarColor(`mic:-${"1".repeat(30)}3`).background).toBe(AVATAR_PALETTE[33]);
    expect(avatarColor("Ada").background).toBe(AVATAR_PALETTE[hash32("Ada") % 40]);
    expect(avatarColor("")).toEqual(avatarColor("?"));
    expect(new Set(AVATAR_PALETTE).size).toBe(40);
    expect(AVATAR_PALETTE.slice(0, 5)).toEqual(["#027eb1", "#fc4a93", "#0ca387", "#e00655", "#179fd4"]);
    expect(AVATAR_PALETTE[39]).toBe("#ce3871");
  });

  // Worked out apart from the code, with whole-number arithmetic, from the definition: seed
  // 1779033703 XOR the length, each UTF-16 unit mixed in and rotated, then the final mix.
  it.each<[string, number]>([
    ["", 167010153],
    ["a", 519299066],
    ["b", 3529323395],
    ["Ada", 845311358],
    ["speaker-12", 1500651682],
    ["Ünïcödé", 985683586],
    ["😀", 3276203938],
  ])("hashes %j to %i with unsigned 32-bit arithmetic", (text, want) => expect(hash32(text)).toBe(want));

  it.each([
    [undefined, "", ""],
    ["inProgress", "in_progress", "In Progress"],
    [" needs-review now ", "needs_review_now", "Needs Review Now"],
    ["HTTPServer", "httpserver", "Httpserver"],
    ["step2Done", "step2_done", "Step2 Done"],
  ])("%j is %j in snake case and %j in title case", (value, snake, title) => {
    expect(toSnakeCase(value)).toBe(snake);
    expect(toTitleCase(value)).toBe(title);
  });

  it.each([
    ["<p>First</p><p>Fish &amp; chips</p>", "First\n\nFish & chips"],
    ["a<br>b<br/>c", "a\nb\nc"],
    ['a<br class="x">b<BR style="">c<br\t/>d', "a\nb\nc\nd"],
    ["a<brx>b<bra>c", "abc"],
    [`x ${"<br ".repeat(2000)}`, `x ${"<br ".repeat(2000)}`.trim()],
    ["<div>x</div>\n\n\n\n<div>y</div>", "x\n\ny"],
    ["5 < 6 and more", "5 < 6 and more"],
    ["&#72;&#x69;&nbsp;there  &lt;b&gt;", "Hi there <b>"],
    ["<script>alert(1)</script>ok", "alert(1)ok"],
    [`a ${"<".repeat(2000)} b`, `a ${"<".repeat(2000)} b`],
    ["x <b y", "x <b y"],
    [null, ""],
  ])("html %j reads %j", (html, want) => expect(htmlToText(html)).toBe(want));

  it.each([
    ["Example.COM", "example.com"],
    ["a-b.co.uk", "a-b.co.uk"],
    ["-bad.com", null],
    ["bad-.com", null],
    ["localhost", null],
    ["host.c0m", null],
    [" example.com", null],
    [`${"a".repeat(64)}.com`, null],
    [`${"a.".repeat(126)}com`, null],
  ])("domain %j gives %j", (value, want) => expect(validDomain(value)).toBe(want));
});

describe("errors", () => {
  it("keeps an error, wraps a message-less one, and reads other values", () => {
    const e = new Error("boom");
    expect(toError(e)).toBe(e);
    const bare = new Error("");
    expect(toError(bare).message).toBe("Unknown error");
    expect(toError(bare).cause).toBe(bare);
    expect(toError("").message).toBe("Unknown error");
    expect(toError("nope").message).toBe("nope");
    expect(toError({ code: 7 }).message).toBe('{"code":7}');
    expect(toError({}, "Saving failed").message).toBe("Saving failed");
  });
});

describe("time zones", () => {
  it("shifts the instant by the zone's wall-clock difference and ignores a zone it cannot use", () => {
    const now = new Date(Date.UTC(2025, 0, 15, 12, 0, 0));
    expect(nowInTimeZone("Asia/Kolkata", now).getTime() - now.getTime()).toBe(5.5 * 3600_000);
    expect(nowInTimeZone("Not/AZone", now).getTime()).toBe(now.getTime());
    // A zone the platform does not know, or no text at all, is the system's.
    for (const timezoneId of ["Mars/Olympus", 42, {}, "", null]) {
      expect(organizationTimeZone({ lastOrg: { timezoneId } }), String(timezoneId)).toBe(systemTimeZone());
    }
    expect(organizationTimeZone({ lastOrg: { timezoneId: "Asia/Kolkata" } })).toBe("Asia/Kolkata");
    expect(nowInTimeZone(null, now).getTime()).toBe(now.getTime());
  });
});

describe("formatter cache", () => {
  it("keeps at most 64 formatters and drops the oldest first", () => {
    const options = (i: number) => ({ minimumIntegerDigits: 1 + Math.floor(i / 20), maximumFractionDigits: i % 20 });
    for (let i = 0; i < 70; i++) formatNumber(1, options(i));
    expect(formatterCacheSize()).toBe(64);
    expect(formatterCacheHas("number", "en-US", options(0))).toBe(false);
    expect(formatterCacheHas("number", "en-US", options(69))).toBe(true);
    formatNumber(1, options(69));
    expect(formatterCacheSize()).toBe(64);
  });
});
