#include "page_bridge.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace deskshell {

namespace {

constexpr const char* HANDLER_NAME = "zelkDesk";

// The page sees plain functions answering booleans; a rejected or odd reply becomes false.
// OFFERED is replaced by the names of the operations this window offers.
constexpr const char* BRIDGE_SCRIPT = R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zelkDesk;
  if (!handler) return;
  const ask = (operation) => handler.postMessage(operation).then((answer) => answer === true, () => false);
  const api = {};
  for (const operation of OFFERED) api[operation] = () => ask(operation);
  Object.defineProperty(window, 'zelkDesk', {
    value: Object.freeze(api), enumerable: false, configurable: false, writable: false,
  });
})();)JS";

PageRequests page_requests;

struct Operation {
    const char* name;
    bool (*PageRequests::*run)();
};
constexpr Operation OPERATIONS[] = {
    {"minimize", &PageRequests::minimize}, {"hide", &PageRequests::hide}, {"show", &PageRequests::show}};

std::string bridge_script() {
    std::string offered = "[";
    for (const Operation& operation : OPERATIONS) {
        if (!(page_requests.*operation.run)) continue;
        if (offered.size() > 1) offered += ", ";
        offered += std::string("'") + operation.name + "'";
    }
    offered += "]";
    std::string script = BRIDGE_SCRIPT;
    script.replace(script.find("OFFERED"), std::strlen("OFFERED"), offered);
    return script;
}

// One page request: the operation's answer, or false with a line on stderr when it failed.
bool answer_request(const char* operation, bool (*run)()) {
    try {
        return run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "[deskshell] %s error: %s\n", operation, error.what());
    } catch (...) {
        std::fprintf(stderr, "[deskshell] %s error: unknown failure\n", operation);
    }
    return false;
}

gboolean on_page_request(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    bool answer = false;
    if (jsc_value_is_string(value)) {
        std::unique_ptr<char, decltype(&g_free)> name(jsc_value_to_string(value), g_free);
        for (const Operation& operation : OPERATIONS) {
            bool (*run)() = page_requests.*operation.run;
            if (run && std::strcmp(name.get(), operation.name) == 0) answer = answer_request(operation.name, run);
        }
    }
    JSCValue* result = jsc_value_new_boolean(jsc_value_get_context(value), answer);
    webkit_script_message_reply_return_value(reply, result);
    g_object_unref(result);
    return TRUE;
}

}  // namespace

void install_page_bridge(WebKitUserContentManager* content, PageRequests requests) {
    page_requests = requests;
    g_signal_connect(content, "script-message-with-reply-received::zelkDesk", G_CALLBACK(on_page_request), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, HANDLER_NAME, nullptr);
    WebKitUserScript* script = webkit_user_script_new(bridge_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace deskshell
