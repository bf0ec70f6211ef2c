// A JSON object's members, as a reader of outside data may look at them: not null, not a list.
export const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);
