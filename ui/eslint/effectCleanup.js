// An effect's callback may return only a cleanup function (or nothing): React calls whatever it
// returns when the effect is torn down, so a returned Promise or element reference throws there.
// With type information the returned value's type decides; without it, only what the syntax shows.
const EFFECTS = new Set(["useEffect", "useLayoutEffect", "useInsertionEffect"]);

function effectName(callee) {
  if (callee.type === "Identifier") return callee.name;
  if (callee.type === "MemberExpression" && callee.property.type === "Identifier") return callee.property.name;
  return null;
}

// Values whose type is nothing but functions, undefined or never. `void` is refused: it says the
// value is to be ignored, not that there is none (the DOM's scrollIntoView is typed void and
// returns a Promise in Chromium).
function cleanupType(checker, type) {
  if (type.isUnion()) return type.types.every((t) => cleanupType(checker, t));
  const flags = type.getFlags();
  // Undefined 32768, Never 131072 (ts.TypeFlags).
  if (flags & (32768 | 131072)) return true;
  return type.getCallSignatures().length > 0;
}

// Without types: an arrow, a function, `void x` or `undefined` are known cleanups or nothing.
function cleanupSyntax(node) {
  if (node.type === "ArrowFunctionExpression" || node.type === "FunctionExpression") return true;
  if (node.type === "UnaryExpression" && node.operator === "void") return true;
  if (node.type === "Identifier" && node.name === "undefined") return true;
  if (node.type === "ConditionalExpression") return cleanupSyntax(node.consequent) && cleanupSyntax(node.alternate);
  // A plain call may return a cleanup (a subscription); an optional call or anything else is judged by types only.
  return node.type === "CallExpression";
}

export default {
  meta: {
    type: "problem",
    docs: { description: "An effect callback returns nothing or a cleanup function" },
    messages: { value: "This effect returns a value that is not a cleanup function; React would call it when the effect ends. Use braces." },
    schema: [],
  },
  create(context) {
    const services = context.sourceCode.parserServices;
    const typed = services && services.program && services.esTreeNodeToTSNodeMap ? services : null;
    const checker = typed ? typed.program.getTypeChecker() : null;
    const ok = (expr) => {
      if (checker) return cleanupType(checker, checker.getTypeAtLocation(typed.esTreeNodeToTSNodeMap.get(expr)));
      return cleanupSyntax(expr);
    };
    const returnsOf = (fn) => {
      if (fn.body.type !== "BlockStatement") return [fn.body];
      const out = [];
      const walk = (n) => {
        if (!n || typeof n.type !== "string") return;
        if (n.type === "ReturnStatement") {
          if (n.argument) out.push(n.argument);
          return;
        }
        // Returns of nested functions are theirs.
        if (n !== fn.body && (n.type === "FunctionDeclaration" || n.type === "FunctionExpression" || n.type === "ArrowFunctionExpression")) return;
        for (const key of Object.keys(n)) {
          if (key === "parent") continue;
          const v = n[key];
          if (Array.isArray(v)) v.forEach(walk);
          else if (v && typeof v.type === "string") walk(v);
        }
      };
      walk(fn.body);
      return out;
    };
    return {
      CallExpression(node) {
        if (!EFFECTS.has(effectName(node.callee) ?? "")) return;
        const fn = node.arguments[0];
        if (!fn || (fn.type !== "ArrowFunctionExpression" && fn.type !== "FunctionExpression")) return;
        for (const expr of returnsOf(fn)) if (!ok(expr)) context.report({ node: expr, messageId: "value" });
      },
    };
  },
};
