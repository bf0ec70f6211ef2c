// Whether an answer is small and shallow enough to hand to the markdown parser. The parser walks
// nested block quotes and lists by recursion and resolves emphasis in time that grows with the
// square of its delimiters: an answer of 3,000 ">" overflows the stack, 10,000 nested emphases
// take seconds. Past these bounds the answer is shown as plain text. Pure, one pass.

export const MAX_MARKDOWN_CHARS = 20_000;
// Containers (block quotes, list items, indentation steps) opening one line.
export const MAX_MARKDOWN_DEPTH = 12;
// Emphasis and strike-through delimiters, and link brackets, in the whole answer.
export const MAX_MARKDOWN_DELIMITERS = 600;

const SPACE = 32;
const TAB = 9;

// How many containers the line starting at `start` opens: each ">" and list marker, and each
// step of two blanks of indentation.
function lineDepth(text: string, start: number): number {
  let depth = 0;
  let blanks = 0;
  let i = start;
  while (i < text.length) {
    const c = text.charCodeAt(i);
    if (c === SPACE) blanks++;
    else if (c === TAB) blanks += 4;
    else if (c === 62 /* > */) depth++;
    else if ((c === 45 /* - */ || c === 42 /* * */ || c === 43) /* + */ && text.charCodeAt(i + 1) === SPACE) depth++;
    else break;
    i++;
  }
  return depth + Math.floor(blanks / 2);
}

export function markdownFits(text: string): boolean {
  if (text.length > MAX_MARKDOWN_CHARS) return false;
  let delimiters = 0;
  let lineStart = true;
  for (let i = 0; i < text.length; i++) {
    if (lineStart && lineDepth(text, i) > MAX_MARKDOWN_DEPTH) return false;
    const c = text.charCodeAt(i);
    lineStart = c === 10;
    if (c === 42 || c === 95 || c === 126 || c === 91) {
      // * _ ~ [
      if (++delimiters > MAX_MARKDOWN_DELIMITERS) return false;
    }
  }
  return true;
}
