// A value nested `depth` levels deep, built without recursion: each level wraps the one below.
export function nested(depth: number, wrap: (inner: unknown) => unknown, innermost: unknown = "deep"): unknown {
  let v = innermost;
  for (let i = 0; i < depth; i++) v = wrap(v);
  return v;
}
