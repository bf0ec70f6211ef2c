// Whether the page's own notifications are refused (the web view's permission, apart from the
// system's): then the settings say why nothing shows.
export const pageNotificationsDenied = () => typeof Notification !== "undefined" && Notification.permission === "denied";
