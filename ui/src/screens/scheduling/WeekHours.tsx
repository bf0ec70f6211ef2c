import { useTranslation } from "react-i18next";
import { Plus, X } from "lucide-react";
import { Button, Field, IconButton, Switch } from "../../components";
import type { TextKey } from "../../i18n";
import { DEFAULT_END, DEFAULT_START, type DayKey } from "./booking";
import { TimePicker } from "./TimePicker";
import "../../i18n/chunkTexts/scheduling";

export const DAY_TEXT: Record<DayKey, TextKey> = {
  monday: "scheduling.dayMonday",
  tuesday: "scheduling.dayTuesday",
  wednesday: "scheduling.dayWednesday",
  thursday: "scheduling.dayThursday",
  friday: "scheduling.dayFriday",
  saturday: "scheduling.daySaturday",
  sunday: "scheduling.daySunday",
};

export interface HoursDay<R extends { startTime: string; endTime: string }> {
  dayKey: DayKey;
  enabled: boolean;
  ranges: R[];
}

// Seven day rows: a day's switch turns it on (with one 09:00–17:00 range when it has none) or
// off; "Add hours" appends 09:00–17:00; any range can be removed while the day has more than one.
export function WeekHours<R extends { startTime: string; endTime: string }>({
  days,
  onChange,
  newRange,
  disabled,
}: {
  days: HoursDay<R>[];
  onChange(days: HoursDay<R>[]): void;
  newRange(startTime: string, endTime: string): R;
  disabled?: boolean;
}) {
  const { t } = useTranslation();
  const set = (i: number, day: HoursDay<R>) => onChange(days.map((d, j) => (j === i ? day : d)));
  return (
    <div className="hours-week">
      {days.map((d, i) => (
        <div key={d.dayKey} className="hours-day" data-day={d.dayKey}>
          <span className="hours-day-name">
            <Switch
              aria-label={t(DAY_TEXT[d.dayKey])}
              checked={d.enabled}
              disabled={disabled}
              onCheckedChange={(on: boolean) => set(i, { ...d, enabled: on, ranges: on && d.ranges.length === 0 ? [newRange(DEFAULT_START, DEFAULT_END)] : d.ranges })}
            />{" "}
            {t(DAY_TEXT[d.dayKey])}
          </span>
          {d.enabled ? (
            <div className="hours-ranges">
              {d.ranges.map((r, k) => (
                <div key={k} className="hours-range">
                  <Field label={t("scheduling.from")}>
                    <TimePicker value={r.startTime} disabled={disabled} onChange={(v) => set(i, { ...d, ranges: d.ranges.map((x, m) => (m === k ? { ...x, startTime: v } : x)) })} />
                  </Field>
                  <Field label={t("scheduling.to")}>
                    <TimePicker value={r.endTime} disabled={disabled} onChange={(v) => set(i, { ...d, ranges: d.ranges.map((x, m) => (m === k ? { ...x, endTime: v } : x)) })} />
                  </Field>
                  {d.ranges.length > 1 && <IconButton label={t("scheduling.removeRange")} icon={<X />} size="sm" disabled={disabled} onClick={() => set(i, { ...d, ranges: d.ranges.filter((_, m) => m !== k) })} />}
                </div>
              ))}
              <Button size="sm" variant="ghost" icon={<Plus />} disabled={disabled} onClick={() => set(i, { ...d, ranges: [...d.ranges, newRange(DEFAULT_START, DEFAULT_END)] })}>
                {t("scheduling.addHours")}
              </Button>
            </div>
          ) : (
            <span className="booking-meta">{t("scheduling.unavailable")}</span>
          )}
        </div>
      ))}
    </div>
  );
}
