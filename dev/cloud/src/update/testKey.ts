// The test half of the update signing key. Development and test builds trust its public half
// (CORVANE_UPDATER_PUBKEY in CMakePresets.json: the same value as `publicKeySetting` below);
// release builds trust only the product key, whose secret half is nowhere in this repository.
// This secret signs the stand-in's packages and nothing else.

// The 8-byte key id minisign puts in the key and in every signature.
export const keyId = Buffer.from("433bc8bb3154a1ae", "hex");
// The Ed25519 private key's 32-byte seed.
export const seed = Buffer.from("woFw2TCttQebXu+jEalyIpTjUfZwLLp5VQK8oYGo/To=", "base64");
// base64 of the minisign public-key file, as the build setting holds it.
export const publicKeySetting =
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEFFQTE1NDMxQkJDODNCNDMKUldSRE84aTdNVlNocmwyUUdJZTVOamVIbTFLc1Q1WG9Ua01uVlJ0em5KYTA4Y1Zvd3VKUXRIc3YK";
