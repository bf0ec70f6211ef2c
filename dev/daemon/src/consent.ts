// The Google consents of the calendar and mail connections, finished by themselves: after the
// consent address goes out, the stand-in cloud is told to list the integration for the user's
// active project, and the window hears "calendar:connected" or "work-account:connected". Tests
// switch the outcome through the control "POST /consent":
//
//   {outcome: "connect" | "already_connected" | "error", disconnect: "ok" | "fail", delayMs}
//
// The cloud stand-in's origin is CORVANE_DEV_DAEMON_CLOUD (default http://127.0.0.1:8791).
import type { Connection, Context, Handler } from "./messages.js";

type Outcome = "connect" | "already_connected" | "error";
type Flow = "calendar" | "work-account";

const DEFAULTS = { outcome: "connect" as Outcome, disconnect: "ok" as "ok" | "fail", delayMs: 400 };
export const consent = { ...DEFAULTS };

const cloudOrigin = () => (process.env.CORVANE_DEV_DAEMON_CLOUD ?? "http://127.0.0.1:8791").replace(/\/+$/, "");

export function setConsent(b: Record<string, unknown>): typeof consent {
  if (b.reset === true) Object.assign(consent, DEFAULTS);
  if (b.outcome !== undefined) {
    if (b.outcome !== "connect" && b.outcome !== "already_connected" && b.outcome !== "error") throw new Error('outcome must be "connect", "already_connected" or "error"');
    consent.outcome = b.outcome;
  }
  if (b.disconnect !== undefined) {
    if (b.disconnect !== "ok" && b.disconnect !== "fail") throw new Error('disconnect must be "ok" or "fail"');
    consent.disconnect = b.disconnect;
  }
  if (b.delayMs !== undefined) {
    if (typeof b.delayMs !== "number" || b.delayMs < 0) throw new Error("delayMs must be a number of milliseconds");
    consent.delayMs = b.delayMs;
  }
  return { ...consent };
}

async function cloudControl(path: string, body: Record<string, unknown>): Promise<Record<string, unknown>> {
  const res = await fetch(`${cloudOrigin()}/__dev/${path}`, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) });
  if (!res.ok) throw new Error(`the cloud answered ${res.status}`);
  return (await res.json()) as Record<string, unknown>;
}

const connectedType = (flow: Flow) => (flow === "calendar" ? "calendar:connected" : "work-account:connected");
const errorType = (flow: Flow) => (flow === "calendar" ? "calendar:error" : "work-account:error");

function initiate(flow: Flow): Handler {
  const label = flow === "calendar" ? "CALENDAR" : "EMAIL";
  return (conn: Connection, _m, ctx: Context) => {
    conn.send({ type: flow === "calendar" ? "calendar:url" : "work-account:url", url: `https://accounts.corvane.test/google/authorize?purpose=${flow === "calendar" ? "calendar" : "mail"}&state=dev` });
    const { outcome, delayMs } = consent;
    setTimeout(() => {
      void (async () => {
        if (outcome === "error") return conn.send({ type: errorType(flow), error: "Google did not grant access." });
        if (outcome === "already_connected") return conn.send({ type: connectedType(flow), status: "already_connected" });
        try {
          await cloudControl("integrations", { user: ctx.state.user.email, label });
          ctx.log(`${flow} consent finished for ${ctx.state.user.email}`);
          conn.send({ type: connectedType(flow) });
        } catch (e) {
          conn.send({ type: errorType(flow), error: `The connection could not be saved: ${e instanceof Error ? e.message : String(e)}` });
        }
      })();
    }, delayMs);
  };
}

const disconnect: Handler = (conn, m, ctx) => {
  const integrationId = typeof m.integrationId === "string" ? m.integrationId : "";
  if (!integrationId) return conn.send({ type: "integrations:disconnect-error", error: "No integration named." });
  if (consent.disconnect === "fail") return conn.send({ type: "integrations:disconnect-error", error: "Google could not revoke the access." });
  void cloudControl("integrations/remove", { user: ctx.state.user.email, integrationId }).then(
    () => conn.send({ type: "integrations:disconnected", integrationId }),
    (e: unknown) => conn.send({ type: "integrations:disconnect-error", error: `The connection could not be removed: ${e instanceof Error ? e.message : String(e)}` }),
  );
};

export const consentHandlers: Record<string, Handler> = {
  "calendar:google-initiate": initiate("calendar"),
  "work-account:google-initiate": initiate("work-account"),
  "integrations:disconnect": disconnect,
};
