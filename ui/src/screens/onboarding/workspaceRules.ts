// The workspace form's rules: the site's prefixes, the domain's error, and what the button and a
// submit may do. Pure.

import { validDomain } from "../../lib/format/text";

export const SITE_PREFIXES = ["https://www.", "https://", "http://www.", "http://"] as const;
export type SitePrefix = (typeof SITE_PREFIXES)[number];
export const NAME_CHECK_PAUSE_MS = 500;

export type DomainError = "prefix" | "invalid";

// None for an empty field; the prefix message for a scheme typed into the field, or a "www."
// the chosen prefix already has (it would make "https://www.www."); else the validity message.
export function domainError(domain: string, prefix: SitePrefix): DomainError | null {
  if (domain === "") return null;
  if (/^https?:\/\//i.test(domain)) return "prefix";
  if (prefix.endsWith("www.") && /^www\./i.test(domain)) return "prefix";
  return validDomain(domain) ? null : "invalid";
}

export const siteOf = (prefix: SitePrefix, domain: string) => `${prefix}${domain.toLowerCase()}`;

export interface FormState {
  name: string;
  domain: string;
  prefix: SitePrefix;
  creating: boolean;
  // The pause after typing runs or the check is on its way.
  checking: boolean;
  taken: boolean;
}

export const submitDisabled = (s: FormState) => s.creating || s.checking || s.name.trim() === "" || s.domain.trim() === "";

export type SubmitOutcome =
  | { kind: "error"; field: "name"; error: "nameRequired" }
  | { kind: "error"; field: "domain"; error: "domainRequired" | DomainError }
  | { kind: "wait" }
  | { kind: "create"; name: string; site: string };

export function submitOutcome(s: FormState): SubmitOutcome {
  const name = s.name.trim();
  if (name === "") return { kind: "error", field: "name", error: "nameRequired" };
  if (s.checking || s.taken || s.creating) return { kind: "wait" };
  if (s.domain === "") return { kind: "error", field: "domain", error: "domainRequired" };
  const error = domainError(s.domain, s.prefix);
  if (error) return { kind: "error", field: "domain", error };
  return { kind: "create", name, site: siteOf(s.prefix, s.domain) };
}
