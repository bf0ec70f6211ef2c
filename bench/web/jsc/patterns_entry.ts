// The page's own text functions, bundled for the JavaScriptCore bench (bench/web/jsc_patterns.cpp).
import { htmlToText } from "../../../ui/src/lib/format/text";
import { readCreateDate } from "../../../ui/src/api/dealRecords";

(globalThis as Record<string, unknown>).corvanePatterns = { htmlToText, readCreateDate };
