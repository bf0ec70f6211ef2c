// The page's shared state record and its defaults. Other parts of the application add their
// actions on top; the record itself is always replaced whole.

import type { AgentChat } from "../api/agentChats";
import type { MeetingNote } from "../api/meetings";
import type { TranscriptLine } from "../shell/events";

export type Phase = "IDLE" | "RECORDING" | "PAUSED" | string;
export type StatusState = "ok" | "warning" | "degraded" | "offline";

// A structured answer of the assistant: the message's own members, with the few defaults the
// thread relies on.
export interface ChatAnswer {
  type: string;
  think: string;
  content?: unknown;
  plan?: unknown;
  chains?: unknown;
  tools?: unknown;
  questions?: unknown;
  quality_score?: unknown;
  quality_tier?: unknown;
  additional_context?: unknown;
  active_skill?: unknown;
  requested_entity?: unknown;
  action: unknown;
}

export interface ChatMessage {
  role: "rep" | "quor";
  text: string;
  timestamp: number;
  answer?: ChatAnswer;
}

export interface Sentiment {
  value: string;
  score: number;
  trigger: string;
}

export interface CoachingItem {
  id: number;
  coaching_type: string;
  coaching_text: string;
}

// A deal as the daemon's CRM messages carry it; the deals screen reads the members it needs.
export interface DaemonDeal {
  id?: string | number;
  name?: string;
  [member: string]: unknown;
}

export interface BrandKitResult {
  url: string;
  status: string;
  title?: string;
}

export interface AuthUser {
  email?: string | null;
  name?: string | null;
  [key: string]: unknown;
}

export interface BrandKitCrawl {
  status: string;
  results: BrandKitResult[];
  questionsOpen: boolean;
  fallbackAnswers: {
    targetAudience: string;
    brandIdentity: string;
    products: string;
    competitiveLandscape: string;
    brandColors: string;
  };
  url: string | null;
  startedAt: number | null;
}

export interface DaemonSettings {
  auto_record: boolean;
  meeting_detection: boolean;
  screen_ocr: boolean;
  reminder_5min: boolean;
  detection_alerts: boolean;
  // Written from Settings; the daemon's own values arrive with "settings:state", in any form.
  mic_device?: unknown;
  speaker_device?: unknown;
  scheduled_meetings?: unknown;
  meeting_reminder_minutes?: unknown;
  auto_detect_meetings?: unknown;
}

export interface AppState {
  connected: boolean;
  statusState: StatusState;
  statusMessage: string | null;
  statusToast: boolean;

  phase: Phase;
  meetingId: string | null;
  sessionFile: string | null;
  startedAt: number | null;
  partial: boolean;
  notes: string;
  audioLevel: number;

  loggedIn: boolean;
  authResolved: boolean;
  authToken: string | null;
  authUser: AuthUser | null;
  authError: string | null;
  // Counts the daemon's sign-in errors: each arrival is news, even with the text of the last one.
  authErrorId: number;
  authStep: string;
  authMode: string;
  authEmail: string;
  authName: string;
  authOtpSent: boolean;
  authMfaRequired: boolean;

  onboardingStep: string;
  onboardingOrgName: string | null;
  onboardingProjectName: string | null;
  brandKitCrawl: BrandKitCrawl;
  selectedSellingStyleId: string | null;
  selectedBuyerPersonaId: string | null;
  selectedMethodologyId: string | null;
  brandCategories: string[];
  conferencingProviders: string[];
  workAccountConnected: boolean;
  workAccountError: string | null;
  hudDryRunCompleted: boolean;
  permissionsAcknowledged: boolean;
  calendarError: string | null;

  settings: DaemonSettings;

  deals: DaemonDeal[];
  user: AuthUser | null;
  agentChats: AgentChat[];

  chatOpen: boolean;
  chatThread: ChatMessage[];
  chatStreaming: boolean;
  chatStreamBuffer: string;
  meetingChatThread: ChatMessage[];
  meetingChatLoading: boolean;
  meetingChatConnectionError: string | null;

  coachingStatus: string;
  coachingErrorMessage: string | null;
  coachingSentiment: Sentiment | null;
  coachingItems: CoachingItem[];

  sidebarExpanded: boolean;
  activePanel: string | null;
  settingsNavContext: string;
  settingsNavTab: string;

  instantMeetingOpenRequestId: number;
  instantMeetingOpen: boolean;
  instantMeetingRecording: boolean;
  instantMeetingPaused: boolean;
  instantMeetingElapsed: number;
  instantMeetingId: string | null;
  instantMeetingMeetingUrl: string | null;
  instantMeetingTranscript: TranscriptLine[];
  instantMeetingSpeakerLabels: Record<string, string>;
  instantMeetingNotes: MeetingNote[];
}

// A fresh record each call, so no two stores ever share a nested value.
export function defaultAppState(): AppState {
  return {
    connected: false,
    statusState: "ok",
    statusMessage: null,
    statusToast: true,

    phase: "IDLE",
    meetingId: null,
    sessionFile: null,
    startedAt: null,
    partial: false,
    notes: "",
    audioLevel: 0,

    loggedIn: false,
    authResolved: false,
    authToken: null,
    authUser: null,
    authError: null,
    authErrorId: 0,
    authStep: "idle",
    authMode: "login",
    authEmail: "",
    authName: "",
    authOtpSent: false,
    authMfaRequired: false,

    onboardingStep: "auth",
    onboardingOrgName: null,
    onboardingProjectName: null,
    brandKitCrawl: {
      status: "idle",
      results: [],
      questionsOpen: false,
      fallbackAnswers: { targetAudience: "", brandIdentity: "", products: "", competitiveLandscape: "", brandColors: "" },
      url: null,
      startedAt: null,
    },
    selectedSellingStyleId: null,
    selectedBuyerPersonaId: null,
    selectedMethodologyId: null,
    brandCategories: [],
    conferencingProviders: [],
    workAccountConnected: false,
    workAccountError: null,
    hudDryRunCompleted: false,
    permissionsAcknowledged: false,
    calendarError: null,

    settings: { auto_record: false, meeting_detection: true, screen_ocr: true, reminder_5min: true, detection_alerts: true },

    deals: [],
    user: null,
    agentChats: [],

    chatOpen: false,
    chatThread: [],
    chatStreaming: false,
    chatStreamBuffer: "",
    meetingChatThread: [],
    meetingChatLoading: false,
    meetingChatConnectionError: null,

    coachingStatus: "idle",
    coachingErrorMessage: null,
    coachingSentiment: null,
    coachingItems: [],

    sidebarExpanded: false,
    activePanel: null,
    settingsNavContext: "profile",
    settingsNavTab: "profile",

    instantMeetingOpenRequestId: 0,
    instantMeetingOpen: false,
    instantMeetingRecording: false,
    instantMeetingPaused: false,
    instantMeetingElapsed: 0,
    instantMeetingId: null,
    instantMeetingMeetingUrl: null,
    instantMeetingTranscript: [],
    instantMeetingSpeakerLabels: {},
    instantMeetingNotes: [],
  };
}
