export * from "./classify";
export * from "./reporter";
export { redactSecrets, scrub, STRIPPED } from "./scrub";
