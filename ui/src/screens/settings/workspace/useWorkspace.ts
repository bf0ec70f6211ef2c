// What every workspace tab reads: the active names, the profile, the rights, and the user's
// organization role.

import { useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { useMe } from "../../../api/account";
import { usePermissions, useProjectEditRight } from "../../../api/permissions";
import { switchOrganization, switchProject, useScope, type Permissions } from "../../../api/scope";
import { reportAndToast } from "../../../api/toast";
import type { Member } from "../../../api/workspace";
import { userOrgRole } from "./roles";

// One collator per language for the whole page, so what was sorted with it stays sorted.
const collators = new Map<string, Intl.Collator>();

export function useCollator(): Intl.Collator {
  const { i18n } = useTranslation();
  return useMemo(() => {
    let c = collators.get(i18n.language);
    if (!c) collators.set(i18n.language, (c = new Intl.Collator(i18n.language, { sensitivity: "base", numeric: true })));
    return c;
  }, [i18n.language]);
}

export function useWorkspace() {
  const scope = useScope();
  const me = useMe();
  const permissions = usePermissions();
  const profileRights = me.data as (Permissions & typeof me.data) | undefined;
  const { canEdit } = useProjectEditRight();
  return {
    ...scope,
    me: me.data,
    self: { personId: me.data?.personId, emailId: me.data?.emailId },
    canEdit,
    orgRole: (members: readonly Member[] | undefined) =>
      userOrgRole(members, { personId: me.data?.personId, emailId: me.data?.emailId }, scope.orgName, permissions.data?.orgPermissions, profileRights?.orgPermissions),
  };
}

// The two switches with their failure toasts; true when the switch went through.
export function useSwitches() {
  const { t } = useTranslation();
  const queries = useQueryClient();
  return {
    organization: async (org: Parameters<typeof switchOrganization>[1]) => {
      try {
        await switchOrganization(queries, org);
        return true;
      } catch (e) {
        reportAndToast(e, { source: "myself-select-org", toastMessage: t("workspace.switchOrgFailed") });
        return false;
      }
    },
    project: async (project: Parameters<typeof switchProject>[1]) => {
      try {
        await switchProject(queries, project);
        return true;
      } catch (e) {
        reportAndToast(e, { source: "myself-select-project", toastMessage: t("workspace.switchProjectFailed") });
        return false;
      }
    },
  };
}
