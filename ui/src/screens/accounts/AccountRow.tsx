import { useTranslation } from "react-i18next";
import type { AccountSummary, Intent } from "../../api/accountRecords";
import { Avatar, Badge, type BadgeTone } from "../../components";
import { formatLastSeen } from "../../lib/format";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";
import "../../components/ListPage.css";

export const intentTone: Record<Intent, BadgeTone> = { High: "success", Medium: "warning", Low: "danger" };

export function AccountRow({ account, onOpen, card = false }: { account: AccountSummary; onOpen(id: string): void; card?: boolean }) {
  const { t } = useTranslation();
  const name = account.name || t("crm.accounts.unknown");
  const meta = [account.owner.name, account.industry].filter(Boolean).join(" · ");
  return (
    <button type="button" className={card ? "kit-card" : "kit-list-row"} onClick={() => onOpen(account.id)} data-account-id={account.id}>
      <Avatar name={name} src={account.logo || null} size={card ? "lg" : "md"} colorKey={`account:${account.id}`} />
      <span className="kit-list-row-main">
        <span className="kit-list-row-title">{name}</span>
        {meta && <span className="kit-muted">{meta}</span>}
      </span>
      <Badge tone={intentTone[account.intentTrend]}>{t(`crm.intent.${account.intentTrend}`)}</Badge>
      <span className="kit-muted">{t("crm.accounts.usersCount", { count: account.usersCount })}</span>
      {account.lastSeen && <span className="kit-muted">{formatLastSeen(account.lastSeen)}</span>}
    </button>
  );
}
