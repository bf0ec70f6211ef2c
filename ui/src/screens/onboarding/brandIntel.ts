// What the brand-intel screen says and saves. Pure.

import type { NamedRef } from "../../api/account";
import { BRAND_ATTRIBUTES, type BrandAttribute, type BrandAttributeName } from "../../api/onboarding";

export type AttributeValues = Record<BrandAttributeName, string>;

export const blankValues = (): AttributeValues => ({ audience: "", missions: "", products: "", competitors: "" });

const text = (v: unknown) => (typeof v === "string" ? v.trim() : "");

// The profile's last organization as the creation stored it: its title and the site it was made for.
export function orgFacts(lastOrg: NamedRef | null | undefined): { title: string; site: string } {
  const org = (lastOrg ?? {}) as Record<string, unknown>;
  const details = org.onboardingDetails !== null && typeof org.onboardingDetails === "object" ? (org.onboardingDetails as Record<string, unknown>) : {};
  return { title: text(org.title), site: text(details.company_website) };
}

export const allFilled = (values: AttributeValues) => BRAND_ATTRIBUTES.every((name) => values[name].trim() !== "");

export type SpeechLine = { key: "setup.brandIntel.looking"; url: string | null } | { key: "setup.brandIntel.found"; name: string | null };

// While anything is blank the assistant is still looking at the site; then it shows what it found.
export function speechLine(values: AttributeValues, org: { title: string; site: string }): SpeechLine {
  if (!allFilled(values)) return { key: "setup.brandIntel.looking", url: org.site || null };
  return { key: "setup.brandIntel.found", name: org.title || null };
}

// Only the attributes whose text differs from what the dialog opened with.
export function changedAttributes(opened: AttributeValues, edited: AttributeValues): BrandAttribute[] {
  return BRAND_ATTRIBUTES.filter((name) => edited[name] !== opened[name]).map((name) => ({ name, value: edited[name] }));
}
