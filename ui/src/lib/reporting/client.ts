// What the page's reporting asks of a crash-report client, and of the feedback form it offers. The
// real client is loaded only when there is an endpoint, so pages without one never carry it.

export type Level = "debug" | "info" | "warning" | "error";

export interface Breadcrumb {
  category: string;
  message: string;
  level: Level;
  data?: Record<string, unknown>;
}

// What the reporter needs of a crash-report client; the real one is loaded only when there is an
// endpoint, so pages without one never carry it.
export interface ReportClient {
  captureException(error: unknown, context: { tags?: Record<string, string>; extra?: Record<string, unknown> }): void;
  addBreadcrumb(crumb: Breadcrumb): void;
  setUser(user: { email: string } | null): void;
  // A tag every later event of the page carries.
  setTag(name: string, value: string): void;
  // What the client offers for the feedback form, when it offers one.
  feedback?: FeedbackPort;
}

export interface ReporterSettings {
  endpoint: string;
  release: string;
  environment: string;
}

export interface FeedbackForm {
  appendToDom(): void;
  open(): void;
}

export interface FeedbackFormOptions {
  colorScheme: "light" | "dark";
  onFormClose(): void;
  onSubmitSuccess(eventId: string): void;
  onSubmitError(error: Error): void;
}

// What the crash-report client offers for the form; absent while the reporter is off.
export interface FeedbackPort {
  addAttachment(attachment: { filename: string; data: string }): void;
  clearAttachments(): void;
  createForm(options: FeedbackFormOptions): Promise<FeedbackForm>;
}
