import { createQueryClient } from "./query";

// One query cache per page.
export const pageQueryClient = createQueryClient();
