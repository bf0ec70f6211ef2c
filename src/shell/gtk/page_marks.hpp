#pragma once
// Start-up marks of one view (see shell/startup_marks.hpp): when its page starts loading, is
// committed, paints its first contentful frame and finishes loading. Nothing is attached when
// marks are off.

#include <string>

#include <webkit2/webkit2.h>

namespace corvane::shell::gtk {

void watch_page_marks(WebKitWebView* view, WebKitUserContentManager* content, const std::string& label);

}  // namespace corvane::shell::gtk
