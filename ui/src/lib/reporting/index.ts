export * from "./classify";
export * from "./reporter";
export { redactSecrets, redactSecretsDeep, scrub, STRIPPED } from "./scrub";
