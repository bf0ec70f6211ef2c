export * from "./classify";
export * from "./reporter";
export { scrub, STRIPPED } from "./scrub";
export * from "./analytics";
export { openFeedbackForm, type FeedbackPort } from "./feedback";
