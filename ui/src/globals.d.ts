// Build settings the bundler writes into the page.
declare const __CRASH_ENDPOINT__: string;
declare const __RELEASE__: string;
declare const __API_ORIGIN__: string;
declare const __CONTENT_ORIGIN__: string;
declare const __BOOKING_SITE__: string;
declare const __SCHEDULING_EMAIL__: string;
// Only a debug build carries the browser harness (its scripted daemon link among it).
declare const __WITH_HARNESS__: boolean;
