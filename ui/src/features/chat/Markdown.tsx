// An answer's markdown as text and simple structure only: raw HTML is dropped, images are not
// drawn, and a link opens through the checked opener (web addresses only) rather than in the page.
import type { AnchorHTMLAttributes, MouseEvent } from "react";
import ReactMarkdown, { type Components } from "react-markdown";
import { openExternal, safeExternalUrl } from "../../lib/links";
import { markdownFits } from "./markdownBounds";
import "./markdown.css";

export const ALLOWED_ELEMENTS = [
  "p", "br", "strong", "em", "del", "code", "pre", "blockquote", "hr",
  "ul", "ol", "li", "h1", "h2", "h3", "h4", "h5", "h6", "a",
];

// Anything but a web address becomes plain text; the link itself never navigates the window.
function Link({ href, children }: AnchorHTMLAttributes<HTMLAnchorElement>) {
  const safe = href ? safeExternalUrl(href) : null;
  if (!safe) return <span className="md-link-refused">{children}</span>;
  const open = (e: MouseEvent) => {
    e.preventDefault();
    void openExternal(safe);
  };
  return (
    <a href={safe} onClick={open} rel="noreferrer noopener" target="_blank">
      {children}
    </a>
  );
}

const components: Components = { a: ({ node: _node, ...props }) => <Link {...props} /> };

// An answer past the parser's bounds shows as the text it is.
export function Markdown({ text }: { text: string }) {
  if (!markdownFits(text)) {
    return (
      <div className="md md-plain" data-markdown="plain">
        {text}
      </div>
    );
  }
  return (
    <div className="md">
      <ReactMarkdown skipHtml allowedElements={ALLOWED_ELEMENTS} unwrapDisallowed components={components}>
        {text}
      </ReactMarkdown>
    </div>
  );
}
