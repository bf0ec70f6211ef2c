import { afterEach } from "vitest";
import { cleanup, configure } from "@testing-library/react";

// The find* queries and waitFor wait on a condition; their default second is too short on a busy
// machine, where a first render with its query cache can take longer. A generous bound only
// matters to a test that is going to fail anyway.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => cleanup());
