// The account deletion flow as the Profile tab runs it: the steps are `deletionFlow.ts`'s reducer;
// this hook runs the requests in order (the hand-overs, the organization deletions, then the
// account) and tells the reducer what came of each.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { meQuery, organizationsQuery, type Me } from "../../../api/account";
import { permissionsQuery } from "../../../api/permissions";
import { changeOrgMemberRole, completeReauth, deleteAccount, deleteOrganization, startReauth } from "../../../api/security";
import { reportAndToast } from "../../../api/toast";
import { userErrorText } from "../../../api/userErrorText";
import { orgMembersQuery } from "../../../api/workspace";
import { useSignOut } from "../../../daemon/signOut";
import { captureError } from "../../../lib/reporting";
import { setAccountDeletionRunning } from "../../../stores/accountDeletion";
import { closedDeletion, deletionStep, type DeletionEvent } from "./deletionFlow";
import { decideOrganization, ownedOrganizations, type OrgPermission, type PlannedAction } from "./ownership";

export type { DeletionStep } from "./deletionFlow";

export function useAccountDeletion() {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const signOut = useSignOut(t("security.deleteFailed"));
  const [state, setState] = useState(closedDeletion);
  // The reducer's state as of the last event, for the handlers that run between renders.
  const current = useRef(state);
  const dispatch = (e: DeletionEvent) => {
    current.current = deletionStep(current.current, e);
    setState(current.current);
  };

  const head = state.step === "ownership" ? state.queue[0] : undefined;
  const named = !!head && head.orgName !== "";
  // Fresh: a retry must see an organization handed over by the last attempt as handed over.
  const members = useQuery({ ...orgMembersQuery(head?.orgName ?? ""), enabled: named, staleTime: 0, refetchOnMount: "always" });
  const decision = named && members.isSuccess && !members.isFetching && state.me ? decideOrganization(members.data, state.me) : null;

  // Another owner, or the user alone: the head decides itself once its members are read.
  const decided = decision && decision.kind !== "choose" ? decision.kind : null;
  useEffect(() => {
    if (head && decided) dispatch({ type: "decided", orgId: head.orgId, kind: decided });
  }, [head, decided]);

  // Ownership is examined afresh at every opening, from the profile and rights as they are now.
  const begin = async () => {
    dispatch({ type: "open" });
    const opening = current.current.opening;
    try {
      const profile = await queries.fetchQuery({ ...meQuery(), staleTime: 0 });
      let entries = (profile as { orgPermissions?: OrgPermission[] }).orgPermissions;
      if (!Array.isArray(entries)) entries = ((await queries.fetchQuery({ ...permissionsQuery(), staleTime: 0 })) as { orgPermissions?: OrgPermission[] }).orgPermissions;
      let owned = ownedOrganizations(entries);
      // Only to name an organization its entry leaves unnamed; without the list it stays so.
      if (owned.some((o) => o.orgName === "")) {
        const organizations = await queries.ensureQueryData({ ...organizationsQuery(), retry: false }).catch(() => []);
        owned = ownedOrganizations(entries, organizations);
      }
      dispatch({ type: "examined", opening, me: profile as Me, owned });
    } catch (e) {
      if (opening !== current.current.opening) return;
      reportAndToast(e, { source: "delete-account-examine", toastMessage: t("security.deleteFailed") });
      dispatch({ type: "examineFailed", opening });
    }
  };

  const requestCode = async () => {
    if (current.current.requesting) return;
    dispatch({ type: "requestStarted" });
    try {
      const answer = await startReauth();
      if (answer?.type !== "otp") {
        toast.error(t("security.deleteFailed"));
        dispatch({ type: "requestEnded" });
        return;
      }
      dispatch({ type: "codeSent" });
    } catch (e) {
      reportAndToast(e, { source: "delete-account-begin-reauth", toastMessage: t("security.deleteFailed") });
      dispatch({ type: "requestEnded" });
    }
  };

  const verify = async () => {
    const s = current.current;
    if (s.code.trim().length !== 6 || s.requesting) return;
    dispatch({ type: "requestStarted" });
    const done: PlannedAction[] = [];
    try {
      await completeReauth(s.code.trim(), String(s.me?.emailId ?? ""));
      setAccountDeletionRunning(true);
      for (const action of s.plan) {
        if (action.kind === "transfer") await changeOrgMemberRole(action.orgName, action.targetPersonId, "preset:org:owner");
        else await deleteOrganization(action.orgId);
        done.push(action);
      }
      await deleteAccount();
      dispatch({ type: "deleted" });
      await signOut();
    } catch (e) {
      captureError(e, { source: "delete-account" }, { message: "[delete-account] verify reauth or delete failed" });
      dispatch({ type: "verifyFailed", error: userErrorText(e, t("security.deleteFailed")), done });
    } finally {
      setAccountDeletionRunning(false);
    }
  };

  const busy = state.examining || (named && (members.isPending || members.isFetching)) || state.requesting;
  return {
    open: state.open,
    step: state.step,
    head,
    decision,
    // An organization the user owns whose name is not known cannot have its members read.
    membersFailed: !!head && (!named || members.isError),
    retryMembers: () => void members.refetch(),
    target: state.target,
    setTarget: (personId: string) => dispatch({ type: "pick", personId }),
    plan: state.plan,
    code: state.code,
    setCode: (code: string) => dispatch({ type: "type", code }),
    error: state.error,
    busy,
    examining: state.examining,
    email: String(state.me?.emailId ?? ""),
    begin,
    close: () => dispatch({ type: "close" }),
    chooseTarget: () => dispatch({ type: "transfer" }),
    requestCode,
    verify,
  };
}
