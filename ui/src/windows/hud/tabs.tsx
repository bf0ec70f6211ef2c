import { useTranslation } from "react-i18next";

// Where the coach and ask tabs mount. Their live coaching and assistant chat come with their own
// cloud sockets; until they are mounted here each tab says it is not there yet.
export function CoachTabSlot() {
  const { t } = useTranslation();
  return (
    <section className="hud-tab-empty" data-tab-slot="coach">
      <p>{t("overlay.coachNotBuilt")}</p>
    </section>
  );
}

export function AskTabSlot() {
  const { t } = useTranslation();
  return (
    <section className="hud-tab-empty" data-tab-slot="ask">
      <p>{t("overlay.askNotBuilt")}</p>
    </section>
  );
}
