import { LogOut } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Outlet, useLocation } from "react-router";
import { Button } from "../../components/Button";
import { useSignOut } from "../../daemon/signOut";
import "./onboarding.css";
import "../../i18n/chunkTexts/setup";

const STEPS = [
  { path: "/onboarding/workspace", key: "setup.workspace.step" },
  { path: "/onboarding/brand-intel", key: "setup.brandIntel.step" },
] as const;

export default function OnboardingLayout() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const signOut = useSignOut(t("setup.logOutFailed"));
  return (
    <div className="onboarding-layout">
      <header className="onboarding-header">
        <span className="brand-mark" aria-hidden="true" />
        <span className="onboarding-product">{t("setup.product")}</span>
        <ol className="onboarding-steps" aria-label={t("setup.steps")}>
          {STEPS.map((s, i) => (
            <li key={s.path} aria-current={pathname === s.path ? "step" : undefined}>
              <span className="onboarding-step-number" aria-hidden="true">
                {i + 1}
              </span>
              {t(s.key)}
            </li>
          ))}
        </ol>
        <Button variant="ghost" size="sm" icon={<LogOut />} onClick={() => void signOut()}>
          {t("setup.logOut")}
        </Button>
      </header>
      <main className="onboarding-body" id="main-content" tabIndex={-1}>
        <Outlet />
      </main>
    </div>
  );
}
