// A cloud session whose every call is recorded.
import { vi } from "vitest";
import type { CloudSession } from "../api/cloudSession";

export type FakeCloud = { [K in keyof CloudSession]: ReturnType<typeof vi.fn> } & { session: CloudSession };

export function fakeCloud(): FakeCloud {
  const calls = {
    signedIn: vi.fn(),
    signedOut: vi.fn(),
    clearToken: vi.fn(),
    loggingOut: vi.fn(),
    refreshIntegrations: vi.fn(),
    onRefreshNeeded: vi.fn(() => () => {}),
  };
  return { ...calls, session: calls as unknown as CloudSession };
}
