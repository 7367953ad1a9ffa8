#pragma once
// The web engine's set-up: one persistent profile folder and settings chosen for a single,
// long-lived local page on little memory.
#include <webkit2/webkit2.h>

#include <string>

namespace deskshell {

// A web context whose persistent data (local storage and the like) and caches live under
// profile_dir. Call once, before any web view exists.
WebKitWebContext* make_web_context(const std::string& profile_dir);

// Settings for the page's view: software drawing, no WebGL, no back-forward cache.
void apply_view_settings(WebKitSettings* settings);

}  // namespace deskshell
