import { useSocketSend } from "./SocketSendContext";
import { useLogOut } from "./logOut";

// Every way out of the account (settings, security, onboarding): the daemon clears the stored
// sign-in and brings main back to the sign-in screens. When the message cannot go out, the page
// signs out locally as the gate's error screens do, rather than staying signed in without a token.
export function useSignOut(failureText: string): () => Promise<void> {
  const send = useSocketSend();
  const logOut = useLogOut(failureText);
  return async () => {
    if (!send({ type: "auth:logout" })) await logOut();
  };
}
