import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { shell } from "../shell";
import { captureError } from "../lib/reporting";
import { appStore } from "../stores/appStore";
import { clearCloudSession } from "../api/cloudSession";

// The local sign-out that happens whether or not the daemon heard the request: the cloud token and
// cache go, and the store starts again.
export async function logOutLocally(queries: QueryClient, failed: (error: unknown) => void): Promise<void> {
  try {
    await shell().invoke("request_daemon_logout");
  } catch (error) {
    failed(error);
  }
  clearCloudSession(queries);
  appStore.reset();
}

export function useLogOut(failureText: string) {
  const queryClient = useQueryClient();
  return () => logOutLocally(queryClient, (error) => captureError(error, { source: "logout" }, { message: failureText }));
}
