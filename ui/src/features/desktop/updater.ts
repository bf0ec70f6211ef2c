// Offering updates: one quiet check at start, a check with feedback for Settings, and installing
// with a restart after it. One check or installation at a time; a restart waits for a recording to
// end (and its upload to settle), since restarting mid-capture would lose it.

import type { UpdateInfo, Updater } from "../../shell";

export type CheckResult =
  | { kind: "available"; update: UpdateInfo; message: string }
  | { kind: "latest"; message: string }
  | { kind: "error"; message: string }
  // Another check or an installation is running.
  | { kind: "busy" };

export interface UpdaterTexts {
  available(version: string): string;
  latest(): string;
  installing(version: string): string;
  checkFailed(): string;
  installFailed(): string;
  restartsAfterRecording(): string;
}

export interface UpdaterDeps {
  updater: Updater;
  texts: UpdaterTexts;
  // The toast offering an update, with its install action; it stays until closed.
  offer(update: UpdateInfo, install: () => void): void;
  info(message: string): void;
  error(message: string): void;
  report(error: unknown, source: string): void;
  restart(): Promise<void>;
  // Null when no recording runs and no upload is pending; otherwise settles once both are over.
  recordingSettled(): Promise<void> | null;
}

export type UpdaterPhase = "idle" | "checking" | "installing" | "waiting-for-recording" | "restarting";

export interface UpdateService {
  phase(): UpdaterPhase;
  // Told of every change of phase (Settings follows an installation that fails after it began).
  subscribe(listener: () => void): () => void;
  // The check at start: shows an offer when there is one, nothing otherwise.
  checkQuietly(): Promise<void>;
  // For Settings: the outcome with its text ("Update <version> is available." and so on).
  checkWithFeedback(): Promise<CheckResult>;
  // Downloads and installs `update`, then restarts; ignored while a check or an installation runs. The
  // message is "Installing <version>..." when it starts, null when ignored.
  install(update: UpdateInfo): Promise<string | null>;
}

export function messageOf(error: unknown): string | null {
  if (typeof error === "string") return error.trim() || null;
  if (error && typeof error === "object") {
    const m = (error as { message?: unknown }).message;
    if (typeof m === "string" && m.trim()) return m;
  }
  return null;
}

export function createUpdateService(deps: UpdaterDeps): UpdateService {
  let phase: UpdaterPhase = "idle";
  const listeners = new Set<() => void>();
  const setPhase = (next: UpdaterPhase) => {
    if (next === phase) return;
    phase = next;
    for (const l of [...listeners]) l();
  };

  const check = async (): Promise<UpdateInfo | null | { failed: unknown }> => {
    setPhase("checking");
    try {
      return await deps.updater.check();
    } catch (error) {
      deps.report(error, "updater-check");
      return { failed: error };
    } finally {
      if (phase === "checking") setPhase("idle");
    }
  };

  const service: UpdateService = {
    phase: () => phase,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async checkQuietly() {
      if (phase !== "idle") return;
      const found = await check();
      if (found && !("failed" in found)) deps.offer(found, () => void service.install(found));
    },
    async checkWithFeedback() {
      if (phase !== "idle") return { kind: "busy" };
      const found = await check();
      if (found === null) return { kind: "latest", message: deps.texts.latest() };
      if ("failed" in found) return { kind: "error", message: messageOf(found.failed) ?? deps.texts.checkFailed() };
      return { kind: "available", update: found, message: deps.texts.available(found.version) };
    },
    async install(update) {
      // The shell runs one check or installation at a time.
      if (phase !== "idle") return null;
      setPhase("installing");
      const started = deps.texts.installing(update.version);
      void (async () => {
        try {
          await deps.updater.downloadAndInstall();
        } catch (error) {
          setPhase("idle");
          deps.report(error, "updater-install");
          deps.error(messageOf(error) ?? deps.texts.installFailed());
          return;
        }
        const recording = deps.recordingSettled();
        if (recording) {
          setPhase("waiting-for-recording");
          deps.info(deps.texts.restartsAfterRecording());
          await recording;
        }
        setPhase("restarting");
        await deps.restart();
        // A restart that could not happen has reloaded the page; this page is done either way.
      })();
      return started;
    },
  };
  return service;
}
