// The cloud's origins, fixed when the program is built (the same setting feeds the native
// program's page security policy). Nothing at run time can point the page elsewhere.

const trimSlash = (url: string) => url.replace(/\/+$/, "");

export const API_ORIGIN = trimSlash(__API_ORIGIN__);

// One base per API group; they share the one origin in this build.
export const PLATFORM_BASE_URL = API_ORIGIN;
export const IDENTITY_BASE_URL = API_ORIGIN;
export const SCHEDULING_BASE_URL = API_ORIGIN;
export const DATA_BASE_URL = API_ORIGIN;
export const SPARE_BASE_URL = API_ORIGIN;

// The sockets' origin: the same host under the WebSocket scheme.
export function webSocketOrigin(origin: string): string {
  const url = new URL(origin);
  url.protocol = url.protocol === "http:" ? "ws:" : "wss:";
  return url.origin;
}
export const PLATFORM_WS_BASE_URL = webSocketOrigin(API_ORIGIN);

// Where recordings play from, the booking site, and the assistant's scheduling address.
export const CONTENT_ORIGIN = trimSlash(__CONTENT_ORIGIN__);
export const BOOKING_SITE = trimSlash(__BOOKING_SITE__);
export const SCHEDULING_EMAIL = __SCHEDULING_EMAIL__;
