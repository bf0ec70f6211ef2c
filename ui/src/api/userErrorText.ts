// The one rule for what a person is told of a failure: the server's own words when its answer
// carried any, else the screen's own text. An error's message is never shown: a cloud error's
// holds the request's address and status, which mean nothing to the person and may leak.

import { i18n } from "../i18n";
import { serverErrorText } from "./error";

// `ownText` is the screen's text for this failure; without one, the common "Something went wrong".
export function userErrorText(error: unknown, ownText?: string): string {
  return serverErrorText(error) ?? ownText ?? i18n.t("common.somethingWrong");
}
