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
