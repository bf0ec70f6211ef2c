// A cloud entry the screens cannot read (not an object) is left out and reported once a page.

import { captureError } from "../lib/reporting";
import { objectsOnly } from "./crmValues";

export const reportSkipped = (kind: string, sample: unknown) =>
  captureError(new Error(`Skipped a ${kind} entry that is not an object`), { source: "crm", kind }, { sample: typeof sample });

export const readableEntries = (list: readonly unknown[], kind: string) => objectsOnly(list, kind, reportSkipped);
