#pragma once
// The page's script object window.zelkDesk: the window operations it is offered (minimize(),
// and hide() or show()), each answering the page with a promise of true or false.
#include <webkit2/webkit2.h>

namespace deskshell {

// The window operations the page may ask for; run on the GUI thread. A null one is not offered.
struct PageRequests {
    bool (*minimize)();
    bool (*hide)();
    bool (*show)();
};

// Registers the message handler on the view's content manager and injects the script object
// into every page the view loads. Call before the first load.
void install_page_bridge(WebKitUserContentManager* content, PageRequests requests);

}  // namespace deskshell
