import { ChevronDown } from "lucide-react";
import { useTranslation } from "react-i18next";
import "../../../i18n/chunkTexts/workspace";
import { useOrganizations } from "../../../api/account";
import { Button } from "../../../components/Button";
import { DropdownMenu } from "../../../components/DropdownMenu";
import { useCollator, useSwitches, useWorkspace } from "./useWorkspace";
import "./workspace.css";

export function OrgGeneralTab() {
  const { t } = useTranslation();
  const ws = useWorkspace();
  const orgs = useOrganizations();
  const switches = useSwitches();
  const collator = useCollator();
  const active = orgs.data?.find((o) => o.name === ws.orgName);
  const label = (o: { title?: string; name: string }) => o.title || o.name;
  const list = [...(orgs.data ?? [])].sort((a, b) => collator.compare(label(a), label(b)));
  return (
    <div className="workspace-tab">
      <section className="workspace-section" aria-labelledby="org-general">
        <h3 id="org-general" className="workspace-eyebrow">
          {t("workspace.organization")}
        </h3>
        <div className="workspace-field">
          <span className="workspace-label">{t("workspace.organizationName")}</span>
          <div className="workspace-inline">
            <span className="workspace-value">{ws.orgTitle || ws.orgName}</span>
            <DropdownMenu
              align="start"
              trigger={
                <Button size="sm" icon={<ChevronDown />} disabled={!orgs.isSuccess}>
                  {t("workspace.changeOrganization")}
                </Button>
              }
              // Choosing the one in use changes nothing: no write, no second crawl of its website.
              items={list.map((o) => {
                const current = o.name === ws.orgName;
                return { label: label(o), current, onSelect: () => void (current || switches.organization(o)) };
              })}
            />
          </div>
        </div>
        {orgs.isError && (
          <p className="workspace-error" role="alert">
            {t("workspace.organizationsFailed")}
          </p>
        )}
        <div className="workspace-field">
          <span className="workspace-label">{t("workspace.organizationId")}</span>
          <code className="workspace-value">{String(active?.id ?? ws.me?.config?.lastOrg?.id ?? "")}</code>
        </div>
      </section>
    </div>
  );
}

export default OrgGeneralTab;
