import { useEffect, useState } from "react";
import { shell } from "./shell";
import { roleOf } from "./role";

type Outcome = { state: "pending" } | { state: "ok"; value: unknown } | { state: "error"; error: unknown };

const show = (value: unknown) => (typeof value === "string" ? value : JSON.stringify(value));

// Placeholder page for every window: says which role it plays and what its first command returned.
export function App() {
  const s = shell();
  const role = roleOf(s.label, window.location.search);
  const [first, setFirst] = useState<Outcome>({ state: "pending" });

  useEffect(() => {
    document.documentElement.dataset.role = role;
    s.invoke<string>("read_ipc_token").then(
      (value) => setFirst({ state: "ok", value }),
      (error: unknown) => setFirst({ state: "error", error }),
    );
  }, [role, s]);

  return (
    <main className={`window window-${role}`} data-role={role}>
      <h1 id="role">{role}</h1>
      <p>
        Window <code id="label">{s.label || "(none)"}</code>
      </p>
      <p>
        First command <code>read_ipc_token</code>:{" "}
        <output id="first-command" data-state={first.state}>
          {first.state === "ok" ? show(first.value) : first.state === "error" ? show(first.error) : "…"}
        </output>
      </p>
    </main>
  );
}
