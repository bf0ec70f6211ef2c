// What the page hands the native capture to start a session.

import { modelOverride, providerConfigText, type Provider } from "./providers";

export interface CaptureConfig {
  model: string | null;
  server_url: string;
  auth_token: string;
  session_id: string;
  mic_device: string | null;
  record_output_path: string;
  language: string;
  title: string | null;
  speaker_count: number | null;
  diarize: boolean;
  diarize_model: string | null;
  keyterm: string[];
  provider_config: string | null;
  meeting_url: string | null;
}

export interface SessionInputs {
  authToken: string | null;
  orgName: string | null;
  projectName: string | null;
  provider: Provider | null;
}

export interface ReadySession {
  authToken: string;
  orgName: string;
  projectName: string;
  provider: Provider;
}

// Ready once there is a token and the organization, project and provider are known.
export function readySession(s: SessionInputs): ReadySession | null {
  const authToken = (s.authToken ?? "").trim();
  if (!authToken || !s.orgName || !s.projectName || !s.provider) return null;
  return { authToken, orgName: s.orgName, projectName: s.projectName, provider: s.provider };
}

// The streaming endpoint; the native side appends the audio parameters.
export function streamUrl(wsOrigin: string, orgName: string, projectName: string, provider: Provider): string {
  const e = encodeURIComponent;
  return `${new URL(wsOrigin).origin}/v1/${e(orgName)}/projects/${e(projectName)}/stt/stream?provider=${e(provider)}`;
}

export function buildCaptureConfig(input: {
  session: ReadySession;
  wsOrigin: string;
  sessionId: string;
  recordingPath: string;
  language: string;
  title: string;
  meetingUrl: string | null;
}): CaptureConfig {
  const { session } = input;
  const provider = session.provider;
  const title = input.title.trim();
  // Members in the order the capture documents them.
  return {
    model: modelOverride(provider),
    server_url: streamUrl(input.wsOrigin, session.orgName, session.projectName, provider),
    auth_token: session.authToken,
    session_id: input.sessionId,
    mic_device: null,
    record_output_path: input.recordingPath,
    language: input.language,
    title: title === "" ? null : title,
    speaker_count: null,
    diarize: true,
    diarize_model: provider === "deepgram" ? "latest" : null,
    keyterm: [],
    provider_config: providerConfigText(provider, input.language),
    meeting_url: input.meetingUrl,
  };
}
