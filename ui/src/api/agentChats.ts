// The assistant's past conversations as the cloud lists them and the daemon relays them: each
// entry read into the fields the pages show, in either spelling of their names.

export interface AgentChat {
  chatId: string;
  summary: string;
  mode: string;
  createdAt: string;
  updatedAt: string;
}

export function normaliseAgentChats(chats: unknown): AgentChat[] {
  if (!Array.isArray(chats)) return [];
  const pick = (e: Record<string, unknown>, ...keys: string[]) => {
    for (const k of keys) if (e[k] !== undefined && e[k] !== null) return String(e[k]);
    return "";
  };
  return chats
    .filter((e): e is Record<string, unknown> => !!e && typeof e === "object")
    .map((e) => ({
      chatId: pick(e, "chatId", "chat_id"),
      summary: pick(e, "summary"),
      mode: pick(e, "mode"),
      createdAt: pick(e, "createdAt", "created_at"),
      updatedAt: pick(e, "updatedAt", "updated_at"),
    }));
}

// One past conversation with its messages.
export interface AgentChatMessage {
  role: string;
  message: string;
  timestamp: string;
  messageId: string;
  feedback: string | null;
  generatedImageUrl: string | null;
}
export interface AgentChatDetail {
  summary: string;
  createdAt: string;
  updatedAt: string;
  messages: AgentChatMessage[];
}

const isRecord = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);
// Texts read as text and anything else as absent; an id or a time may also come as a number.
const textOf = (v: unknown): string | null => (typeof v === "string" ? v : null);
const idOf = (v: unknown): string | null => (typeof v === "number" && Number.isFinite(v) ? String(v) : textOf(v));

export function readAgentChat(data: unknown): AgentChatDetail {
  const d = isRecord(data) ? data : {};
  const messages = Array.isArray(d.messages) ? d.messages.filter(isRecord) : [];
  return {
    summary: textOf(d.summary) ?? "",
    createdAt: idOf(d.created_at ?? d.createdAt) ?? "",
    updatedAt: idOf(d.updated_at ?? d.updatedAt) ?? "",
    messages: messages.map((m) => ({
      role: textOf(m.role) ?? "",
      message: textOf(m.message) ?? "",
      timestamp: idOf(m.timestamp) ?? "",
      messageId: idOf(m.message_id ?? m.messageId) ?? "",
      feedback: textOf(m.feedback),
      generatedImageUrl: textOf(m.generated_image_url ?? m.generatedImageUrl),
    })),
  };
}
