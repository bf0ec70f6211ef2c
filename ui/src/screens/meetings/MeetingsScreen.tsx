import { useTranslation } from "react-i18next";
import { NotBuilt } from "../placeholder/NotBuilt";
import { openInstantMeeting } from "../../features/recording/page";

export default function MeetingsScreen() {
  const { t } = useTranslation();
  return (
    <>
      <button type="button" className="primary" data-action="new-meeting" onClick={() => openInstantMeeting()}>
        {t("recording.newMeeting")}
      </button>
      <NotBuilt titleKey="nav.meetings" />
    </>
  );
}
