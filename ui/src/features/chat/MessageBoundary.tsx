// A boundary around one chat message: a message that fails to draw shows its text as it is, and
// the rest of the thread, the input and the window stay.
import { Component, type ReactNode } from "react";
import { reportError } from "../../lib/reporting";

interface Props {
  text: string;
  children: ReactNode;
}

export class MessageBoundary extends Component<Props, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    reportError(error, "boundary", "[chat] a message failed to render");
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="chat-message" data-role="assistant" data-message-failed>
        <div className="chat-bubble md-plain">{this.props.text}</div>
      </div>
    );
  }
}
