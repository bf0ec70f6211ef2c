// Mounted once in the hud window: it keeps the coaching and chat sockets in step with the meeting,
// the cloud token and the user's organization and project, whichever tab is showing.
import { useEffect, useRef, useSyncExternalStore } from "react";
import { useScope } from "../../api/scope";
import { useAppStore } from "../../stores/appStore";
import type { AppState } from "../../stores/appState";
import { watchStream } from "../chat/watchdog";
import { useHudAssistant } from "./assistant";
import { latchScope, type MeetingScope } from "./scope";

const meetingOf = (s: AppState) => s.meetingId ?? s.instantMeetingId;

export function HudAssistant() {
  const assistant = useHudAssistant();
  const hasToken = useSyncExternalStore(assistant.tokens.subscribeApiToken, () => assistant.tokens.getApiToken() !== null);
  const meetingId = useAppStore(meetingOf, assistant.store);
  // The profile names the meeting's organization and project, so it is asked for only once there
  // is a meeting: the hud page loads hidden at every start, and asking then doubled the window's
  // own request (and its failures) for nothing.
  const current = useScope({ enabled: meetingId !== null });
  const latched = useRef<MeetingScope | undefined>(undefined);
  latched.current = latchScope(latched.current, meetingId, current);
  const { orgName, projectName } = latched.current;

  useEffect(() => {
    const inputs = { meetingId, orgName, projectName, hasToken };
    assistant.coaching.update(inputs);
    assistant.chat.update(inputs);
  }, [assistant, meetingId, orgName, projectName, hasToken]);

  useEffect(() => {
    const unwatch = watchStream(assistant.store, assistant.chatError);
    return () => {
      unwatch();
      assistant.coaching.stop();
      assistant.chat.stop();
    };
  }, [assistant]);

  return null;
}
