#pragma once
// The page's script object window.zelkDesk: minimize() and hide(), each answering the page
// with a promise of true or false.
#include <webkit2/webkit2.h>

namespace deskshell {

// The window operations the page may ask for; run on the GUI thread.
struct PageRequests {
    bool (*minimize)();
    bool (*hide)();
};

// Registers the message handler on the view's content manager and injects the script object
// into every page the view loads. Call before the first load.
void install_page_bridge(WebKitUserContentManager* content, PageRequests requests);

}  // namespace deskshell
