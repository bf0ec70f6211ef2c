// The account deletion's steps as one pure reducer: who takes over the organizations the user
// owns, the e-mailed code, then the planned hand-overs and deletions. The hook runs the requests
// and tells the reducer what came of them.

import type { Me } from "../../../api/account";
import type { OwnedOrg, PlannedAction } from "./ownership";

export type DeletionStep = "confirm" | "ownership" | "reauth";

export interface DeletionState {
  open: boolean;
  step: DeletionStep;
  // The owned organizations still to decide, the head first, and what is planned so far.
  queue: OwnedOrg[];
  plan: PlannedAction[];
  target: string | null;
  code: string;
  error: string | null;
  // Ownership is being read from the profile and rights.
  examining: boolean;
  me: Me | null;
  // A request of the code or the deletion is on its way: nothing else starts, the dialog stays.
  requesting: boolean;
  // Counts the openings: an examination that answers after its dialog closed is dropped.
  opening: number;
}

export const closedDeletion: DeletionState = { open: false, step: "confirm", queue: [], plan: [], target: null, code: "", error: null, examining: false, me: null, requesting: false, opening: 0 };

export type DeletionEvent =
  | { type: "open" }
  | { type: "examined"; opening: number; me: Me; owned: OwnedOrg[] }
  | { type: "examineFailed"; opening: number }
  | { type: "close" }
  // The head's members were read: another owner (skip) or the user alone (delete) decide it.
  | { type: "decided"; orgId: string; kind: "skip" | "delete" }
  | { type: "pick"; personId: string }
  | { type: "transfer" }
  | { type: "type"; code: string }
  | { type: "requestStarted" }
  | { type: "codeSent" }
  | { type: "requestEnded" }
  | { type: "verifyFailed"; error: string; done: readonly PlannedAction[] }
  | { type: "deleted" };

// The head leaves the queue, with what is planned for it; an empty queue moves on to confirming.
function leaveHead(s: DeletionState, action: PlannedAction | null): DeletionState {
  const head = s.queue[0];
  if (!head) return s;
  const queue = s.queue.slice(1);
  const plan = action && !s.plan.some((a) => a.orgId === head.orgId) ? [...s.plan, action] : s.plan;
  return { ...s, queue, plan, target: null, step: queue.length === 0 ? "confirm" : s.step };
}

export function deletionStep(s: DeletionState, e: DeletionEvent): DeletionState {
  switch (e.type) {
    case "open":
      // Ownership is examined afresh at every opening.
      return { ...closedDeletion, open: true, examining: true, opening: s.opening + 1 };
    case "examined":
      if (e.opening !== s.opening || !s.open) return s;
      return { ...s, me: e.me, queue: e.owned, step: e.owned.length ? "ownership" : "confirm", examining: false };
    case "examineFailed":
      if (e.opening !== s.opening) return s;
      return { ...s, open: false, examining: false };
    case "close":
      if (s.requesting) return s;
      return { ...s, open: false, step: "confirm", code: "", error: null, examining: false, opening: s.opening + 1 };
    case "decided": {
      const head = s.queue[0];
      if (s.step !== "ownership" || head?.orgId !== e.orgId) return s;
      return leaveHead(s, e.kind === "delete" ? { kind: "delete", ...head } : null);
    }
    case "pick":
      return { ...s, target: e.personId };
    case "transfer": {
      const head = s.queue[0];
      if (s.step !== "ownership" || !head || !s.target) return s;
      return leaveHead(s, { kind: "transfer", targetPersonId: s.target, ...head });
    }
    case "type":
      return { ...s, code: e.code };
    case "requestStarted":
      return { ...s, requesting: true, error: null };
    case "codeSent":
      return { ...s, requesting: false, step: "reauth", code: "", error: null };
    case "requestEnded":
      return { ...s, requesting: false };
    case "verifyFailed":
      // What was done stays done and is not planned again.
      return { ...s, requesting: false, error: e.error, plan: s.plan.filter((a) => !e.done.includes(a)) };
    case "deleted":
      return { ...s, requesting: false, open: false, step: "confirm", code: "", error: null };
  }
}
