// The page's one way to zod. Before its first parse of an object, zod tries `new Function` to see
// whether it may compile fast parsers; the page's security policy allows no eval, so every page
// logged a "script-src eval" violation for the probe. Jitless, zod never tries.
import { z } from "zod";

z.config({ jitless: true });

export { z };
