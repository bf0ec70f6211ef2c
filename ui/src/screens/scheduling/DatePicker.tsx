import { useState } from "react";
import { useTranslation } from "react-i18next";
import { CalendarDays, ChevronLeft, ChevronRight } from "lucide-react";
import { Button, IconButton, Popover } from "../../components";
import { formatDate } from "../../lib/format";
import { isoDay, pickerMonths } from "./scheduleDialog";
import "../../i18n/chunkTexts/scheduling";

// A month grid in a popover: days that `disabled` refuses cannot be picked; picking one closes it.
export function DatePicker({
  value,
  today,
  disabled,
  onPick,
  invalid,
  id,
}: {
  value: string;
  today: Date;
  disabled(day: string): boolean;
  onPick(day: string): void;
  invalid?: boolean;
  id?: string;
}) {
  const { t, i18n } = useTranslation();
  const months = pickerMonths(today);
  const [open, setOpen] = useState(false);
  const initial = Math.max(0, months.findIndex((m) => value.startsWith(`${m.year}-${String(m.month + 1).padStart(2, "0")}`)));
  const [index, setIndex] = useState(initial);
  const month = months[index]!;
  const first = new Date(month.year, month.month, 1);
  const days = new Date(month.year, month.month + 1, 0).getDate();
  const lead = (first.getDay() + 6) % 7;
  const monthName = new Intl.DateTimeFormat(i18n.language, { month: "long", year: "numeric" }).format(first);
  return (
    <Popover
      open={open}
      onOpenChange={setOpen}
      label={t("scheduling.pickDate")}
      align="start"
      trigger={
        <Button icon={<CalendarDays />} id={id} aria-invalid={invalid || undefined} data-testid="schedule-date">
          {value ? formatDate(value, { year: true, weekday: true }) : t("scheduling.pickDate")}
        </Button>
      }
    >
      <div className="schedule-calendar">
        <div className="schedule-calendar-head">
          <IconButton size="sm" label={t("scheduling.previousMonth")} icon={<ChevronLeft />} disabled={index === 0} onClick={() => setIndex(index - 1)} />
          <span aria-live="polite">{monthName}</span>
          <IconButton size="sm" label={t("scheduling.nextMonth")} icon={<ChevronRight />} disabled={index === months.length - 1} onClick={() => setIndex(index + 1)} />
        </div>
        <div className="schedule-calendar-grid" role="grid" aria-label={monthName}>
          {Array.from({ length: lead }, (_, i) => (
            <span key={`lead-${i}`} />
          ))}
          {Array.from({ length: days }, (_, i) => {
            const day = isoDay(new Date(month.year, month.month, i + 1));
            const off = disabled(day);
            return (
              <button
                key={day}
                type="button"
                className="schedule-day"
                aria-pressed={day === value}
                aria-label={formatDate(day, { year: true, weekday: true })}
                disabled={off}
                data-day={day}
                onClick={() => {
                  onPick(day);
                  setOpen(false);
                }}
              >
                {i + 1}
              </button>
            );
          })}
        </div>
      </div>
    </Popover>
  );
}
