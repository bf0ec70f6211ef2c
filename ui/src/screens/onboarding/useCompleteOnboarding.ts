import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useNavigate } from "react-router";
import { mergeProfile, type Me } from "../../api/account";
import { keys } from "../../api/keys";
import { completeOnboardingInCloud } from "../../api/onboarding";
import { invalidateKey } from "../../api/query";
import { useSocketSend } from "../../daemon/SocketSendContext";
import { AnalyticsEvent, captureError, track } from "../../lib/reporting";
import { appStore } from "../../stores/appStore";

// The end of onboarding. The daemon hears of it only once the cloud has taken it: a refused
// update leaves both where they were, and the user can press again.
export function useCompleteOnboarding() {
  const queries = useQueryClient();
  const send = useSocketSend();
  const navigate = useNavigate();
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const complete = async () => {
    if (busy) return;
    setBusy(true);
    setFailed(false);
    try {
      const answer = await completeOnboardingInCloud();
      // The redirect reads the cached profile: it must say onboarded before the path changes.
      queries.setQueryData<Me>(keys.me(), (me) =>
        answer && typeof answer === "object" && answer.isOnBoarded === true ? answer : me ? mergeProfile(me, { isOnBoarded: true }) : me,
      );
      appStore.update("onboarding", { onboardingStep: "complete" });
      send({ type: "onboarding:complete" });
      send({ type: "settings:set", key: "onboarding_completed", value: true });
      void invalidateKey(queries, keys.me());
      track(AnalyticsEvent.ONBOARDING_COMPLETED);
      void navigate("/", { replace: true });
    } catch (error) {
      setFailed(true);
      captureError(error, { source: "onboarding-complete" }, { message: "onboarding completion failed" });
    } finally {
      setBusy(false);
    }
  };
  return { complete, busy, failed };
}
