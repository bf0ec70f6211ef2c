// Restarting and leaving the program. While a restart is under way the main window's close request
// (the shell ending the process) is not cancelled.

import { shell } from "../../shell";
import { onPageReset } from "../../lib/pageReset";

let restarting = false;
onPageReset(() => (restarting = false));

export function isRestarting(): boolean {
  return restarting;
}

// Asks the shell to restart the program; when it cannot, the page starts over instead.
export async function restart(reload: () => void = () => location.reload()): Promise<void> {
  restarting = true;
  try {
    await shell().facilities.restart();
  } catch {
    restarting = false;
    reload();
  }
}

export function exit(code = 0): Promise<void> {
  return shell().facilities.exit(code);
}
