// What the project card shows: the project's name and the company's e-mail domain.

import type { Project } from "../../../api/account";

export interface CardSources {
  project?: { title?: unknown; name?: unknown } | null;
  onboardingProjectName?: string | null;
  storeOrgName?: string | null;
  profileEmail?: string | null;
  storeEmail?: string | null;
  onboardingOrgName?: string | null;
}

const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);

export const displayName = (s: CardSources): string =>
  text(s.project?.title) ?? text(s.project?.name) ?? text(s.onboardingProjectName) ?? text(s.storeOrgName) ?? "My Project";

const domainOf = (email: string | null | undefined) => {
  const at = (email ?? "").lastIndexOf("@");
  return at >= 0 && at < (email ?? "").length - 1 ? email!.slice(at + 1) : null;
};

export function companyDomain(s: CardSources): string | null {
  return domainOf(s.profileEmail) ?? domainOf(s.storeEmail) ?? (text(s.onboardingOrgName) ? `${s.onboardingOrgName!.toLowerCase().replace(/\s+/g, "")}.com` : null);
}

// The current project: the one whose numeric id is the last project's, else whose name is.
export function currentProject(projects: readonly Project[], last: { id?: unknown; name?: unknown } | null | undefined): Project | undefined {
  if (!last) return undefined;
  const id = Number(last.id);
  return (last.id !== undefined && Number.isFinite(id) ? projects.find((p) => Number(p.id) === id) : undefined) ?? projects.find((p) => p.name === last.name);
}

export const byTitle = (projects: readonly Project[], collator: Intl.Collator) =>
  [...projects].sort((a, b) => collator.compare(String(a.title || a.name), String(b.title || b.name)));
