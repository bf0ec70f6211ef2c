export * from "./classify";
export * from "./reporter";
export { redactSecrets, redactSecretsDeep, scrub, STRIPPED } from "./scrub";
export * from "./analytics";
export { openFeedbackForm, type FeedbackPort } from "./feedback";
