// The invitation form's rules and the project choices it offers.

import { z } from "../../../lib/zod";
import { textKey } from "../../../components/form";

export const inviteSchema = z.object({
  email: z.string().trim().min(1, textKey("workspace.emailRequired")).pipe(z.email(textKey("workspace.emailInvalid"))),
  roleId: z.string().min(1, textKey("workspace.roleRequired")),
  projectInvites: z
    .array(z.object({ projectId: z.number().int().positive(), roleId: z.string().min(1, textKey("workspace.roleRequired")) }))
    .min(1, textKey("workspace.projectsRequired")),
});
export type InviteValues = z.input<typeof inviteSchema>;

export interface ProjectChoice {
  projectId: number;
  title: string;
}

// Projects with a numeric id (a number or a text of digits) and a title, sorted by it.
export function projectChoices(projects: readonly { id?: unknown; name?: unknown; title?: unknown }[], collator: Intl.Collator): ProjectChoice[] {
  const out: ProjectChoice[] = [];
  for (const p of projects) {
    const id = typeof p.id === "number" ? p.id : typeof p.id === "string" && /^\d+$/.test(p.id) ? Number(p.id) : NaN;
    const title = typeof p.title === "string" && p.title ? p.title : typeof p.name === "string" ? p.name : "";
    if (Number.isInteger(id) && id > 0 && title) out.push({ projectId: id, title });
  }
  return out.sort((a, b) => collator.compare(a.title, b.title));
}

export const filterProjects = (list: readonly ProjectChoice[], search: string) => {
  const q = search.trim().toLowerCase();
  return q ? list.filter((p) => p.title.toLowerCase().includes(q)) : [...list];
};
