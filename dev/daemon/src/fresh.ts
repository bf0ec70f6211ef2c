// The fresh user of the stand-ins: an address the cloud stand-in gives no workspace, signed in
// here as not onboarded (any address whose local part begins with "newcomer").
export const isFreshAddress = (email: string) => email.trim().toLowerCase().startsWith("newcomer");
