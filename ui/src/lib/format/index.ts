// Cloud values to display text, in the user's regional formats. Pure functions; the regional
// preferences come from the getter installed once by the page.
export * from "./regional";
export * from "./dates";
export * from "./numbers";
export * from "./text";
export * from "./timezone";
