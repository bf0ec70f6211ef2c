import { useQueryClient } from "@tanstack/react-query";
import { shell } from "../shell";
import { captureError } from "../lib/reporting";
import { appStore } from "../stores/appStore";
import { clearCloudSession } from "../api/cloudSession";

// The local sign-out that happens whether or not the daemon heard the request.
export function useLogOut(failureText: string) {
  const queryClient = useQueryClient();
  return async () => {
    try {
      await shell().invoke("request_daemon_logout");
    } catch (error) {
      captureError(error, { source: "logout" }, { message: failureText });
    }
    clearCloudSession(queryClient);
    appStore.reset();
  };
}
