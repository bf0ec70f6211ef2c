import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useRef } from "react";
import type { Me, NamedRef } from "../../api/account";
import { keys, mutationKeys } from "../../api/keys";
import { workspaceCloud } from "../../api/onboarding";
import { invalidateKey } from "../../api/query";
import { writeScope } from "../../api/scope";
import { AnalyticsEvent, captureError, track } from "../../lib/reporting";
import { appStore } from "../../stores/appStore";
import { systemTimeZone } from "../../lib/format";
import { createWorkspace, type CreationInput, type CreationResult, type Made } from "./workspaceCreation";

export const CRAWL_FAILED = "[workspace] brand knowledge crawl failed during workspace creation";

// The creation as the workspace screen runs it: the steps against the cloud, then the page told
// of the new workspace. What an attempt created is kept for the next one.
export function useWorkspaceCreation() {
  const queries = useQueryClient();
  const memory = useRef<{ made: Made | null }>({ made: null });
  const mutation = useMutation<CreationResult, unknown, CreationInput>({
    mutationKey: mutationKeys.workspaceCreate,
    mutationFn: (input) =>
      createWorkspace(
        input,
        {
          cloud: workspaceCloud,
          writeScope: (org, project, me) => writeScope(queries, org as NamedRef, project as NamedRef, { base: me }),
          timeZone: systemTimeZone,
          crawlStarted: (site) =>
            appStore.update("onboarding", {
              brandKitCrawl: {
                status: "running",
                url: site,
                startedAt: Date.now(),
                results: [],
                questionsOpen: false,
                fallbackAnswers: { targetAudience: "", brandIdentity: "", products: "", competitiveLandscape: "", brandColors: "" },
              },
            }),
          crawlFailed: (error) => captureError(error, { source: "workspace" }, { message: CRAWL_FAILED }),
        },
        memory.current,
      ),
    // The workspace exists once the steps are through: what follows only brings the page up to
    // date, and a failure in it must not read as a failed creation (a retry would crawl again).
    onSuccess: (r) => {
      appStore.update("onboarding", { onboardingOrgName: r.orgName, onboardingProjectName: r.projectName });
      track(AnalyticsEvent.ORGANIZATION_CREATED, { organizationId: String(r.org.id) });
      track(AnalyticsEvent.PROJECT_CREATED, { projectId: String(r.project.id) });
      void (async () => {
        // The list first: a profile naming an organization the list does not hold yet reads as stale.
        await invalidateKey(queries, keys.organizations());
        if (r.me && typeof r.me === "object") queries.setQueryData<Me>(keys.me(), r.me);
        void invalidateKey(queries, keys.me());
        void invalidateKey(queries, keys.permissions());
      })().catch((error: unknown) => captureError(error, { source: "workspace" }, { message: "[workspace] refresh after creation failed" }));
    },
  });
  // The organization this page created: its name is the user's own, not taken by someone else.
  const ownTitle = memory.current.made?.name ?? null;
  return { mutation, ownTitle };
}
