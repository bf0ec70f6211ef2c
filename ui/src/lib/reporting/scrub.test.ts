import { describe, expect, it } from "vitest";
import { redactSecrets, scrub, scrubText, STRIPPED } from "./scrub";

const uri = "otpauth://totp/Corvane:ada%40example.com?secret=JBSWY3DPEHPK3PXP&issuer=Corvane&period=30";

describe("second-factor secrets", () => {
  it.each([
    ["recoveryCode", { recoveryCode: "ABCD-EFGH" }, { recoveryCode: STRIPPED }],
    ["barcodeUri", { barcodeUri: uri }, { barcodeUri: STRIPPED }],
    ["otpauthUrl", { otpauthUrl: uri }, { otpauthUrl: STRIPPED }],
    ["attestationObject and clientDataJSON", { response: { attestationObject: "o2NmbXQ", clientDataJSON: "eyJ0eXBl" } }, { response: { attestationObject: STRIPPED, clientDataJSON: STRIPPED } }],
    ["an otpauth address under a harmless name", { note2: uri }, { note2: STRIPPED }],
    ["an otpauth address in a message", { message: `scan ${uri} now` }, { message: `scan otpauth://totp/Corvane:ada%40example.com?secret=${STRIPPED}&issuer=Corvane&period=30 now` }],
    ["names that only look alike stay", { statusCode: 400, recover: "x" }, { statusCode: 400, recover: "x" }],
  ])("%s", (_name, input, want) => {
    expect(scrub(input)).toEqual(want);
  });

  it.each([
    ["secret first", "otpauth://totp/A?secret=JBSWY3DP&issuer=A", `otpauth://totp/A?secret=${STRIPPED}&issuer=A`],
    ["secret last", "x otpauth://totp/A?issuer=A&secret=JBSWY3DP", `x otpauth://totp/A?issuer=A&secret=${STRIPPED}`],
    ["upper-case scheme", "OTPAUTH://totp/A?secret=JBSWY3DP", `OTPAUTH://totp/A?secret=${STRIPPED}`],
    ["no address, nothing cut", "secretary=JBSWY3DP", "secretary=JBSWY3DP"],
  ])("cuts the secret out of text: %s", (_name, text, want) => {
    expect(redactSecrets(text)).toBe(want);
  });

  it("cuts it out of a log's text too", () => {
    const out = scrubText(`[mfa] enrol answer ${uri} done`);
    expect(out).not.toContain("JBSWY3DPEHPK3PXP");
    expect(out).toMatch(/^\[mfa\] enrol answer otpauth:.*done$/);
  });
});
