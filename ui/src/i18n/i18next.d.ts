// `t()` takes only keys of the reference texts, checked when the page is type-checked.
import "i18next";
import type { Texts } from "./locales/en-US";

declare module "i18next" {
  interface CustomTypeOptions {
    defaultNS: "translation";
    resources: { translation: Texts };
  }
}
