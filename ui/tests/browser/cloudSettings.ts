// Where the browser tests find the cloud stand-in, and the secret its tokens are signed with.
// The pages were built for this origin (the debug preset's cloud origin).
export const cloudOrigin = process.env.CORVANE_API_ORIGIN ?? "http://127.0.0.1:8791";
export const cloudSecret = "browser-tests-secret";
