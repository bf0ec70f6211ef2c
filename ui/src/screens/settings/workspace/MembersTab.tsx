import { useQueryClient } from "@tanstack/react-query";
import { MoreHorizontal, Trash2, UserPlus } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import "../../../i18n/chunkTexts/workspace";
import { useGatedQuery } from "../../../api/gatedQuery";
import { keys } from "../../../api/keys";
import { removeOrgMember, revokeInvite, useInvites, useRoles, type Invite } from "../../../api/orgAdmin";
import { invalidateKey } from "../../../api/query";
import { changeOrgMemberRole } from "../../../api/security";
import { reportAndToast } from "../../../api/toast";
import { orgMembersQuery, type Member } from "../../../api/workspace";
import { Avatar } from "../../../components/Avatar";
import { Badge } from "../../../components/Badge";
import { Button } from "../../../components/Button";
import { ConfirmDialog } from "../../../components/ConfirmDialog";
import { DropdownMenu } from "../../../components/DropdownMenu";
import { EmptyState } from "../../../components/EmptyState";
import { ErrorState } from "../../../components/ErrorState";
import { IconButton } from "../../../components/IconButton";
import { PageHeader } from "../../../components/PageHeader";
import { Select } from "../../../components/Select";
import { Skeleton } from "../../../components/Skeleton";
import { VirtualList } from "../../../components/VirtualList";
import { AnalyticsEvent, track } from "../../../lib/reporting";
import { InviteDialog } from "./InviteDialog";
import { canManageMember, canRevokeInvite, memberRoleId, roleBadge, sortMembers, type RoleOption } from "./roles";
import { useCollator, useWorkspace } from "./useWorkspace";
import "./workspace.css";

type Row = { kind: "member"; member: Member } | { kind: "invite"; invite: Invite };
export const MEMBER_ROW_PX = 56;

export function MembersTab() {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const ws = useWorkspace();
  const collator = useCollator();
  const members = useGatedQuery(orgMembersQuery(ws.orgName), ws.orgName !== "");
  const invites = useInvites(ws.orgName);
  const roles = useRoles(ws.orgName, "org");
  const [inviting, setInviting] = useState(false);
  // The invitation form is made the first time it opens, not with the list, and kept afterwards so
  // it can close as a dialog does.
  const [inviteMade, setInviteMade] = useState(false);
  const [removing, setRemoving] = useState<Member | null>(null);
  const [revoking, setRevoking] = useState<Invite | null>(null);
  const userRole = ws.orgRole(members.data);

  const roleOptions: RoleOption[] = useMemo(() => (roles.data ?? []).filter((r) => r.id && r.name.trim()).map((r) => ({ id: r.id, name: r.name.trim() })), [roles.data]);
  const rows: Row[] = useMemo(
    () => [
      ...sortMembers(members.data ?? [], collator).map((member) => ({ kind: "member" as const, member })),
      ...[...(invites.data ?? [])].sort((a, b) => collator.compare(a.email, b.email)).map((invite) => ({ kind: "invite" as const, invite })),
    ],
    [members.data, invites.data, collator],
  );

  const changeRole = async (member: Member, roleId: string) => {
    try {
      await changeOrgMemberRole(ws.orgName, member.personId, roleId);
      track(AnalyticsEvent.ORG_MEMBER_ROLE_CHANGED, { organizationId: ws.orgName, targetUserRole: roleId });
      await invalidateKey(queries, keys.orgMembers(ws.orgName));
    } catch (e) {
      reportAndToast(e, { source: "org-change-member-role", toastMessage: t("workspace.somethingWrong") });
    }
  };
  const remove = async () => {
    if (!removing) return;
    try {
      await removeOrgMember(ws.orgName, removing.personId);
      await invalidateKey(queries, keys.orgMembers(ws.orgName));
    } catch (e) {
      reportAndToast(e, { source: "org-remove-member", toastMessage: t("workspace.somethingWrong") });
      throw e;
    }
  };
  const revoke = async () => {
    if (!revoking) return;
    try {
      await revokeInvite(ws.orgName, revoking.id);
      await invalidateKey(queries, keys.orgInvites(ws.orgName));
    } catch (e) {
      reportAndToast(e, { source: "org-revoke-invite", toastMessage: t("workspace.somethingWrong") });
      throw e;
    }
  };

  const badge = (roleId: string | undefined) => <Badge tone={roleBadge(roleId) === "member" ? "neutral" : "accent"}>{t(`workspace.badge.${roleBadge(roleId)}`)}</Badge>;
  const memberName = (m: Member) => m.name || m.emailId;

  const renderRow = (row: Row) => {
    if (row.kind === "invite") {
      const inv = row.invite;
      return (
        <div className="workspace-member-row" data-kind="invite">
          <span className="workspace-cell workspace-cell-name">
            <Avatar name={inv.email} size="sm" />
            <span className="workspace-truncate">{inv.email}</span>
          </span>
          <span className="workspace-cell workspace-truncate">{inv.email}</span>
          <span className="workspace-cell">{badge(inv.roleId)}</span>
          <span className="workspace-cell">
            <Badge tone="warning">{t("workspace.pending")}</Badge>
          </span>
          <span className="workspace-cell workspace-cell-actions">
            {canRevokeInvite(inv.roleId, userRole) && (
              <DropdownMenu
                trigger={<IconButton label={t("workspace.inviteOptions")} icon={<MoreHorizontal />} size="sm" />}
                items={[{ label: t("workspace.revokeInvite"), danger: true, onSelect: () => setRevoking(inv) }]}
              />
            )}
          </span>
        </div>
      );
    }
    const m = row.member;
    const manage = canManageMember(m, ws.self, userRole);
    return (
      <div className="workspace-member-row" data-kind="member">
        <span className="workspace-cell workspace-cell-name">
          <Avatar name={memberName(m)} src={m.pictureUrl} size="sm" />
          <span className="workspace-truncate">{m.name || m.emailId}</span>
        </span>
        <span className="workspace-cell workspace-truncate">{m.emailId}</span>
        <span className="workspace-cell">
          {manage && roleOptions.length > 0 ? (
            <Select
              aria-label={t("workspace.changeRoleFor", { name: memberName(m) })}
              placeholder={t("workspace.changeRole")}
              value={memberRoleId(m, roleOptions)}
              options={roleOptions.map((r) => ({ value: r.id, label: r.name }))}
              onValueChange={(v) => void changeRole(m, v)}
              deferred
            />
          ) : (
            badge(m.orgRole)
          )}
        </span>
        <span className="workspace-cell">
          <Badge tone="success">{t("workspace.statusActive")}</Badge>
        </span>
        <span className="workspace-cell workspace-cell-actions">
          {manage && <IconButton label={t("workspace.removeMemberLabel", { name: memberName(m) })} icon={<Trash2 />} size="sm" onClick={() => setRemoving(m)} />}
        </span>
      </div>
    );
  };

  return (
    <div className="workspace-tab workspace-members">
      <PageHeader
        title={t("workspace.membersTitle")}
        description={t("workspace.membersBody", { orgName: ws.orgTitle || ws.orgName })}
        actions={
          <Button variant="primary" icon={<UserPlus />} onClick={() => (setInviteMade(true), setInviting(true))} disabled={!ws.orgName}>
            {t("workspace.inviteMember")}
          </Button>
        }
      />
      {members.isPending && <Skeleton lines={4} />}
      {members.isError && <ErrorState description={t("workspace.membersFailed")} onRetry={() => void members.refetch()} retrying={members.isFetching} />}
      {members.isSuccess && rows.length === 0 && <EmptyState title={t("workspace.noMembers")} description={t("workspace.noMembersBody")} />}
      {members.isSuccess && rows.length > 0 && (
        <div className="workspace-member-table">
          <div className="workspace-member-row workspace-member-head" aria-hidden="true">
            <span>{t("workspace.colName")}</span>
            <span>{t("workspace.colEmail")}</span>
            <span>{t("workspace.colRole")}</span>
            <span>{t("workspace.colStatus")}</span>
            <span className="workspace-cell-actions workspace-truncate">{t("workspace.colActions")}</span>
          </div>
          <VirtualList
            className="workspace-member-list"
            items={rows}
            estimateSize={MEMBER_ROW_PX}
            getKey={(r) => (r.kind === "member" ? `m-${r.member.personId}` : `i-${r.invite.id}`)}
            label={t("workspace.memberList", { orgName: ws.orgTitle || ws.orgName })}
            renderItem={renderRow}
          />
        </div>
      )}
      {inviteMade && <InviteDialog open={inviting} onOpenChange={setInviting} userRole={userRole} />}
      <ConfirmDialog
        open={removing !== null}
        onOpenChange={(o) => !o && setRemoving(null)}
        title={t("workspace.removeMember")}
        description={removing ? t("workspace.removeMemberBody", { name: memberName(removing) }) : undefined}
        confirmLabel={t("workspace.delete")}
        cancelLabel={t("workspace.cancel")}
        tone="danger"
        onConfirm={remove}
      />
      <ConfirmDialog
        open={revoking !== null}
        onOpenChange={(o) => !o && setRevoking(null)}
        title={t("workspace.revokeInvite")}
        description={revoking ? t("workspace.revokeInviteBody", { email: revoking.email }) : undefined}
        confirmLabel={t("workspace.revokeInvite")}
        cancelLabel={t("workspace.cancel")}
        tone="danger"
        onConfirm={revoke}
      />
    </div>
  );
}

export default MembersTab;
