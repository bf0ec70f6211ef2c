// What every meeting view needs: the scope, the organization's time zone and the manage right.

import { useCallback } from "react";
import { toast } from "sonner";
import { useTranslation } from "react-i18next";
import { useMe } from "../../api/account";
import { canManage, usePermissions } from "../../api/permissions";
import { useScope } from "../../api/scope";
import { organizationTimeZone } from "../../lib/format";
import "../../i18n/chunkTexts/meetings";

export function useOrgTimeZone(): string {
  const me = useMe();
  return organizationTimeZone(me.data?.config as Parameters<typeof organizationTimeZone>[0]);
}

export function useMeetingContext() {
  const scope = useScope();
  const timezone = useOrgTimeZone();
  const permissions = usePermissions();
  const { t } = useTranslation();
  const manage = canManage(permissions.data, scope.orgName, scope.projectName);
  // Runs `action` only with the right; otherwise says so and sends nothing.
  const withRight = useCallback(
    (allowed: boolean, action: () => void) => {
      if (allowed) action();
      else toast.warning(t("meetings.noPermission"));
    },
    [t],
  );
  return { scope, timezone, manage, withRight };
}
