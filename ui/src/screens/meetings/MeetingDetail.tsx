import { NotBuilt } from "../placeholder/NotBuilt";

export default function MeetingDetail() {
  return <NotBuilt titleKey="screens.meetingDetail" />;
}
