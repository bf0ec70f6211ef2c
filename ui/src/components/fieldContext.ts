import { createContext, useContext } from "react";

// What a Field tells the control inside it: the id its label points at, the ids of its hint and
// error for aria-describedby, and whether it is invalid.
export interface FieldControl {
  id: string;
  labelId: string;
  describedBy: string | undefined;
  invalid: boolean;
  required: boolean;
  disabled: boolean;
}

export const FieldContext = createContext<FieldControl | null>(null);

export const useFieldControl = (): FieldControl | null => useContext(FieldContext);

// Joins aria-describedby lists, leaving out the empty ones.
export function joinIds(...ids: (string | undefined)[]): string | undefined {
  const joined = ids.filter(Boolean).join(" ");
  return joined || undefined;
}
