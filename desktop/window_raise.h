#pragma once
// Raising the desktop window with the system's own window calls, from any thread: the
// window object's operations run on its GUI thread and can freeze the window when driven
// from a waiting call's thread. Windows has such calls; elsewhere the window's own show
// operation raises it (see the rendezvous).
namespace zelk {

// Finds the top-level window titled `title`, else the one titled `old_title`; restores it
// when minimised (and repaints it, as a restored web view can stay blank), shows it, brings
// it to the front and gives it `title`. Every failure is ignored, a missing window
// included. False where the system has no such calls and nothing was tried.
bool bring_window_to_front(const char* title, const char* old_title);

// Gives the top-level window titled `old_title`, if there is one, the title `title`.
// Failures are ignored; nothing to do where the system has no such calls.
void retitle_window(const char* old_title, const char* title);

}  // namespace zelk
