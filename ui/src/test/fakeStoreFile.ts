// The shell's store for tests of pages: one file's keys, shared by every window of the mock host as
// the program's store is, with its "set" at a member done in one step.
import type { MockShellHost } from "../shell/mock";
import { isObject } from "../lib/isObject";

export interface FakeStoreFile {
  readonly data: Map<string, unknown>;
  // Every "set" in the order it came, with the member it named.
  readonly writes: { key: string; at?: string[]; value: unknown }[];
}

export function setMember(whole: unknown, at: readonly string[], value: unknown): unknown {
  if (at.length === 0) return value;
  const [name, ...rest] = at;
  const object = isObject(whole) ? whole : {};
  return { ...object, [name]: setMember(object[name], rest, value) };
}

export function fakeStoreFile(host: MockShellHost, initial: Record<string, unknown> = {}): FakeStoreFile {
  const file: FakeStoreFile = { data: new Map(Object.entries(initial)), writes: [] };
  host.handle("plugin:store|load", () => null);
  host.handle("plugin:store|reload", () => null);
  host.handle("plugin:store|get", (a) => [file.data.get(a.key as string) ?? null, file.data.has(a.key as string)]);
  host.handle("plugin:store|set", (a) => {
    const key = a.key as string;
    const at = a.at as string[] | undefined;
    file.writes.push(at ? { key, at, value: a.value } : { key, value: a.value });
    file.data.set(key, setMember(file.data.get(key), at ?? [], a.value));
  });
  return file;
}
