// How the Notifications tab reads the daemon settings mirror.

export const REMINDER_CHOICES = ["0", "2", "5", "10", "15", "30"] as const;
export type ReminderChoice = (typeof REMINDER_CHOICES)[number];

// A number or a text among the choices shows as itself; anything else as ten minutes.
export function reminderChoice(value: unknown): ReminderChoice {
  const text = typeof value === "number" || typeof value === "string" ? String(value).trim() : "";
  return (REMINDER_CHOICES as readonly string[]).includes(text) ? (text as ReminderChoice) : "10";
}

// Scheduled meetings are on unless turned off; auto-detection only once turned on.
export const scheduledOn = (value: unknown) => value !== false;
export const autoDetectOn = (value: unknown) => value === true;
