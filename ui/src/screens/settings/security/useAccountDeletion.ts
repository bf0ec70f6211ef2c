// The account deletion flow: who takes over the organizations the user owns, the e-mailed code,
// then the hand-overs, organization deletions and the account's deletion, in that order.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { meQuery, type Me } from "../../../api/account";
import { serverErrorText } from "../../../api/error";
import { permissionsQuery } from "../../../api/permissions";
import { changeOrgMemberRole, completeReauth, deleteAccount, deleteOrganization, startReauth } from "../../../api/security";
import { reportAndToast } from "../../../api/toast";
import { orgMembersQuery } from "../../../api/workspace";
import { useSignOut } from "../../../daemon/signOut";
import { captureError } from "../../../lib/reporting";
import { setAccountDeletionRunning } from "../../../stores/accountDeletion";
import { decideOrganization, ownedOrganizations, type OrgPermission, type OwnedOrg, type PlannedAction } from "./ownership";

export type DeletionStep = "confirm" | "ownership" | "reauth";

export function useAccountDeletion() {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const signOut = useSignOut(t("security.deleteFailed"));
  const [open, setOpen] = useState(false);
  const [step, setStep] = useState<DeletionStep>("confirm");
  const [queue, setQueue] = useState<OwnedOrg[]>([]);
  const [plan, setPlan] = useState<PlannedAction[]>([]);
  const [target, setTarget] = useState<string | null>(null);
  const [code, setCode] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [examining, setExamining] = useState(false);
  const [me, setMe] = useState<Me | null>(null);
  const [requesting, setRequesting] = useState(false);
  const acting = useRef(false);
  const generation = useRef(0);

  const head = step === "ownership" ? queue[0] : undefined;
  // Fresh: a retry must see an organization handed over by the last attempt as handed over.
  const members = useQuery({ ...orgMembersQuery(head?.orgName ?? ""), enabled: !!head, staleTime: 0, refetchOnMount: "always" });
  const decision = head && members.isSuccess && !members.isFetching && me ? decideOrganization(members.data, me) : null;

  // Ownership is examined afresh at every opening, from the profile and rights as they are now.
  const begin = async () => {
    const run = ++generation.current;
    setOpen(true);
    setStep("confirm");
    setCode("");
    setError(null);
    setQueue([]);
    setPlan([]);
    setTarget(null);
    setExamining(true);
    try {
      const profile = await queries.fetchQuery({ ...meQuery(), staleTime: 0 });
      let entries = (profile as { orgPermissions?: OrgPermission[] }).orgPermissions;
      if (!Array.isArray(entries)) entries = ((await queries.fetchQuery({ ...permissionsQuery(), staleTime: 0 })) as { orgPermissions?: OrgPermission[] }).orgPermissions;
      if (run !== generation.current) return;
      const owned = ownedOrganizations(entries);
      setMe(profile);
      setQueue(owned);
      setStep(owned.length ? "ownership" : "confirm");
    } catch (e) {
      if (run !== generation.current) return;
      reportAndToast(e, { source: "delete-account-examine", toastMessage: t("security.deleteFailed") });
      setOpen(false);
    } finally {
      if (run === generation.current) setExamining(false);
    }
  };

  const close = () => {
    if (acting.current) return;
    generation.current++;
    setOpen(false);
    setStep("confirm");
    setCode("");
    setError(null);
  };

  const leaveHead = (org: OwnedOrg, action: PlannedAction | null) => {
    if (action) setPlan((p) => (p.some((a) => a.orgId === org.orgId) ? p : [...p, action]));
    setQueue((q) => (q[0]?.orgId === org.orgId ? q.slice(1) : q));
    setTarget(null);
  };

  useEffect(() => {
    if (!head || !decision) return;
    if (decision.kind === "skip") leaveHead(head, null);
    else if (decision.kind === "delete") leaveHead(head, { kind: "delete", ...head });
  });

  useEffect(() => {
    if (step === "ownership" && queue.length === 0 && !examining) setStep("confirm");
  }, [step, queue.length, examining]);

  const chooseTarget = () => {
    if (!head || !target) return;
    leaveHead(head, { kind: "transfer", targetPersonId: target, ...head });
  };

  const requestCode = async () => {
    if (acting.current) return;
    acting.current = true;
    setRequesting(true);
    try {
      const answer = await startReauth();
      if (answer?.type !== "otp") {
        toast.error(t("security.deleteFailed"));
        return;
      }
      setStep("reauth");
      setCode("");
      setError(null);
    } catch (e) {
      reportAndToast(e, { source: "delete-account-begin-reauth", toastMessage: t("security.deleteFailed") });
    } finally {
      acting.current = false;
      setRequesting(false);
    }
  };

  const verify = async () => {
    if (code.trim().length !== 6 || acting.current) return;
    acting.current = true;
    setRequesting(true);
    setError(null);
    const done: PlannedAction[] = [];
    try {
      await completeReauth(code.trim(), String(me?.emailId ?? ""));
      setAccountDeletionRunning(true);
      for (const action of plan) {
        if (action.kind === "transfer") await changeOrgMemberRole(action.orgName, action.targetPersonId, "preset:org:owner");
        else await deleteOrganization(action.orgId);
        done.push(action);
      }
      await deleteAccount();
      acting.current = false;
      close();
      await signOut();
    } catch (e) {
      captureError(e, { source: "delete-account" }, { message: "[delete-account] verify reauth or delete failed" });
      setError(serverErrorText(e) ?? t("security.deleteFailed"));
      // What was done stays done and is not planned again.
      setPlan((p) => p.filter((a) => !done.includes(a)));
    } finally {
      acting.current = false;
      setRequesting(false);
      setAccountDeletionRunning(false);
    }
  };

  const busy = examining || (!!head && (members.isPending || members.isFetching)) || requesting;
  return {
    open,
    step,
    head,
    decision,
    membersFailed: !!head && members.isError,
    retryMembers: () => void members.refetch(),
    target,
    setTarget,
    plan,
    code,
    setCode,
    error,
    busy,
    examining,
    email: String(me?.emailId ?? ""),
    begin,
    close,
    chooseTarget,
    requestCode,
    verify,
  };
}
