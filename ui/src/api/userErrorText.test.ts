import { describe, expect, it } from "vitest";
import { ApiError } from "./error";
import { userErrorText } from "./userErrorText";

const url = "http://127.0.0.1:8791/v1/acme/projects/main/brand-knowledge/page";

describe("the text a person is shown for a failure", () => {
  it.each<[string, unknown, string | undefined, string]>([
    ["a cloud error with an empty body", new ApiError({ status: 500, url, message: "HTTP 500 Internal Server Error", body: { status: 500 } }), "Couldn't add it.", "Couldn't add it."],
    ["a cloud error whose body names the fault", new ApiError({ status: 409, url, message: "Conflict", body: { errors: [{ message: "Name taken" }] } }), "Couldn't add it.", "Name taken"],
    ["a cloud error with an empty first entry", new ApiError({ status: 400, url, message: "Bad", body: { errors: [{ message: "" }, { message: "later" }] } }), "Own", "Own"],
    ["the error hook's record of an answer", { status: 422, errors: [{ message: "Too long" }] }, "Own", "Too long"],
    ["an error with its server record as the cause", new Error("HTTP 400", { cause: { errors: [{ message: "From cause" }] } }), "Own", "From cause"],
    ["a plain error of the page", new Error("TypeError: x is undefined"), "Own", "Own"],
    ["a text", "HTTP 500 [http://x]: boom", "Own", "Own"],
    ["no text of the screen's own", new ApiError({ status: 500, url, message: "boom" }), undefined, "Something went wrong. Please try again."],
  ])("%s", (_name, error, own, shown) => {
    const text = userErrorText(error, own);
    expect(text).toBe(shown);
    expect(text).not.toContain("http");
  });
});
