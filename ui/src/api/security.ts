// The account's identity records: second-factor enrolments, passkeys, sessions, re-authentication
// and deletion. The enrolment answer (setup key, QR address, recovery code) is handed to the caller
// and kept nowhere else: no cache entry, no log.

import { queryOptions } from "@tanstack/react-query";
import { listFrom } from "./account";
import { platformClient } from "./clients";
import { useGatedQuery } from "./gatedQuery";
import { keys } from "./keys";

const unwrap = platformClient.unwrap;

export interface MfaEnrollment {
  id: string | number;
  verified?: boolean;
  [k: string]: unknown;
}
export interface TotpEnrollment {
  secret: string;
  barcodeUri: string;
  recoveryCode: string;
}
export interface Passkey {
  id: string | number;
  name?: string | null;
  device?: string | null;
  lastUsedAt?: string | null;
}
export interface PasskeyStart {
  challenge: string;
  rpId: string;
  rpName: string;
  userId: string;
  userName: string;
}
export interface AuthSession {
  id: string | number;
  deviceName?: string;
  current?: boolean;
  lastActiveAt?: string | null;
  ip?: string;
}

const list = <T>(url: string) => async ({ signal }: { signal?: AbortSignal }) => listFrom<T>(await unwrap(platformClient.get({ url, signal })));

export const mfaEnrollmentsQuery = () => queryOptions({ queryKey: keys.mfaEnrollments(), queryFn: list<MfaEnrollment>("/v1/auth/mfa/enrollments") });
export const passkeysQuery = () => queryOptions({ queryKey: keys.passkeys(), queryFn: list<Passkey>("/v1/auth/passkeys") });
export const sessionsQuery = () => queryOptions({ queryKey: keys.sessions(), queryFn: list<AuthSession>("/v1/auth/sessions") });

export function useMfaEnrollments() {
  return useGatedQuery(mfaEnrollmentsQuery());
}
export function usePasskeys() {
  return useGatedQuery(passkeysQuery());
}
export function useSessions() {
  return useGatedQuery(sessionsQuery());
}

const text = (v: unknown) => (typeof v === "string" ? v : "");

export async function startTotpEnrollment(): Promise<TotpEnrollment> {
  const a = (await unwrap<Record<string, unknown>>(platformClient.post({ url: "/v1/auth/mfa/enroll/totp", body: {} }))) ?? {};
  return { secret: text(a.secret), barcodeUri: text(a.barcodeUri), recoveryCode: text(a.recoveryCode) };
}
export const confirmTotp = (code: string) => unwrap(platformClient.post({ url: "/v1/auth/mfa/enroll/totp/confirm", body: { code } }));
export const removeEnrollment = (enrollmentId: string) =>
  unwrap(platformClient.delete({ url: "/v1/auth/mfa/enrollments/{enrollmentId}", path: { enrollmentId } }));

export const startPasskeyRegistration = (name: string) => unwrap<unknown>(platformClient.post({ url: "/v1/auth/passkeys/register/start", body: { name } }));
export const completePasskeyRegistration = (body: unknown) => unwrap(platformClient.post({ url: "/v1/auth/passkeys/register/complete", body }));
export const removePasskey = (passkeyId: string) => unwrap(platformClient.delete({ url: "/v1/auth/passkeys/{passkeyId}", path: { passkeyId } }));

export const revokeSession = (sessionId: string) => unwrap(platformClient.delete({ url: "/v1/auth/sessions/{sessionId}", path: { sessionId } }));
export const logOutSession = () => unwrap(platformClient.post({ url: "/v1/auth/logout", body: {} }));
export const logOutAllSessions = () => unwrap(platformClient.post({ url: "/v1/auth/logout/all", body: {} }));

export const startReauth = () => unwrap<{ type?: unknown } | null>(platformClient.post({ url: "/v1/auth/reauth/start", body: {} }));
export const completeReauth = (code: string, email: string) => unwrap(platformClient.post({ url: "/v1/auth/reauth/complete", body: { type: "otp", code, email } }));
export const deleteAccount = () => unwrap(platformClient.post({ url: "/v1/auth/account/delete", body: { confirmation: "DELETE" } }));

export const changeOrgMemberRole = (orgName: string, personId: string, roleId: string) =>
  unwrap(platformClient.patch({ url: "/v1/{orgName}/members/{personId}/role", path: { orgName, personId }, body: { roleId } }));
export const deleteOrganization = (orgId: string) => unwrap(platformClient.delete({ url: "/v1/organizations/{orgId}", path: { orgId } }));
