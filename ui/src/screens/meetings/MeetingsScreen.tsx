import { useTranslation } from "react-i18next";
import { Mic } from "lucide-react";
import { NotBuilt } from "../placeholder/NotBuilt";
import { Button } from "../../components/Button";
import { openInstantMeeting } from "../../features/recording/page";

export default function MeetingsScreen() {
  const { t } = useTranslation();
  return (
    <NotBuilt
      titleKey="nav.meetings"
      actions={
        <Button variant="primary" icon={<Mic />} data-action="new-meeting" onClick={() => openInstantMeeting()}>
          {t("recording.newMeeting")}
        </Button>
      }
    />
  );
}
