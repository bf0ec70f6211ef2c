// The account records the bootstrap needs. The cloud client supplies the real source; without it
// every request fails, so a signed-in window shows the account error rather than pretending.

export interface Organization {
  id: string;
  name: string;
  timezoneId?: string | null;
}

export interface Me {
  id: string;
  email: string;
  name?: string | null;
  onboarded?: boolean;
  lastOrgId?: string | null;
  lastProjectId?: string | null;
}

export class HttpError extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
    this.name = "HttpError";
  }
}

export interface AccountSource {
  me(): Promise<Me>;
  organizations(): Promise<Organization[]>;
}

export const unavailableAccountSource: AccountSource = {
  me: () => Promise.reject(new Error("The cloud client is not available in this build")),
  organizations: () => Promise.reject(new Error("The cloud client is not available in this build")),
};

let current: AccountSource = unavailableAccountSource;
export const accountSource = () => current;
export function setAccountSource(source: AccountSource): void {
  current = source;
}
