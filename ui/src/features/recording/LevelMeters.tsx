import { useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import type { RecordingController } from "./controller";

// The meters span the usual speech range; anything quieter reads as silence.
export const METER_FLOOR_DB = -60;

export const meterDb = (db: number) => Math.round(Math.min(0, Math.max(METER_FLOOR_DB, Number.isFinite(db) ? db : METER_FLOOR_DB)));

function Meter({ label, db }: { label: string; db: number }) {
  const { t } = useTranslation();
  const value = meterDb(db);
  return (
    <div className="recording-meter">
      <span className="recording-meter-label" aria-hidden>
        {label}
      </span>
      <div
        className="recording-meter-track"
        role="meter"
        aria-label={label}
        aria-valuemin={METER_FLOOR_DB}
        aria-valuemax={0}
        aria-valuenow={value}
        aria-valuetext={t("recording.levelValue", { value: String(value) })}
      >
        <span className="recording-meter-fill" style={{ transform: `scaleX(${(value - METER_FLOOR_DB) / -METER_FLOOR_DB})` }} />
      </div>
    </div>
  );
}

// Subscribes to the levels alone: ten events a second redraw these two bars and nothing else.
export function LevelMeters({ controller }: { controller: RecordingController }) {
  const { t } = useTranslation();
  const levels = useSyncExternalStore(controller.subscribe, () => controller.getSnapshot().levels);
  return (
    <div className="recording-levels" role="group" aria-label={t("recording.levels")}>
      <Meter label={t("recording.micLevel")} db={levels.mic} />
      <Meter label={t("recording.systemLevel")} db={levels.loop} />
    </div>
  );
}
