// The page's clients, one per API group, configured when this module loads.

import { makeApiClient } from "./configure";
import { DATA_BASE_URL, IDENTITY_BASE_URL, PLATFORM_BASE_URL, SCHEDULING_BASE_URL, SPARE_BASE_URL } from "./origin";

export const platformClient = makeApiClient(PLATFORM_BASE_URL);
export const identityClient = makeApiClient(IDENTITY_BASE_URL);
export const schedulingClient = makeApiClient(SCHEDULING_BASE_URL);
export const dataClient = makeApiClient(DATA_BASE_URL);
export const spareClient = makeApiClient(SPARE_BASE_URL);
