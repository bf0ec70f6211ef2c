// Whether a name is free, as "/v1/check-title" tells for an organisation's title and a person's
// username: asked once per text and kept 30 s, never retried (a failed check decides nothing).
import { queryOptions } from "@tanstack/react-query";
import { platformClient } from "./clients";
import { keys } from "./keys";
import { familyOptions } from "./query";

export interface TitleCheck {
  busy?: boolean;
  [k: string]: unknown;
}

type Field = "organization" | "person_slug";

const titleCheck = (fieldType: Field, queryKey: readonly unknown[], text: string) =>
  queryOptions({
    queryKey,
    queryFn: ({ signal }) => platformClient.unwrap<TitleCheck>(platformClient.post({ url: "/v1/check-title", body: { fieldType, fieldValue: text }, signal })),
    ...familyOptions.titleCheck,
  });

// A blank title is never asked.
export const checkOrgTitleQuery = (text: string) => ({ ...titleCheck("organization", keys.checkOrgTitle(text), text), enabled: text.trim() !== "" });
export const checkPersonSlugQuery = (text: string) => titleCheck("person_slug", keys.checkPersonSlug(text), text);
