#include "desk_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include "gui_thread.h"
#include "page_bridge.h"
#include "web_profile.h"

namespace deskshell {

namespace {

constexpr guint ON_TOP_PULSE_MS = 500;

// Touched on the GUI thread only, except `exists` and the lock.
struct WindowState {
    // What the window is made from, kept until it is made.
    std::string url, title, profile_dir;
    int width = 0, height = 0, min_width = 0, min_height = 0;
    bool close_hides = false;
    int release_hidden_ms = 0;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    std::string page_origin;  // links elsewhere leave the window for the default browser
    zelk_desk_hooks hooks{};
    guint on_top_timer = 0;
    guint release_timer = 0;
    bool releasing = false;  // the window is destroyed to be made again, not closed
    std::atomic<bool> exists{false};
    std::mutex window_lock;  // one show_window at a time
};

WindowState& state() {
    static WindowState window_state;
    return window_state;
}

std::string origin_of(const char* uri) {
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
    gchar* text = webkit_security_origin_to_string(origin);
    std::string result = text ? text : "";
    g_free(text);
    webkit_security_origin_unref(origin);
    return result;
}

bool leaves_for_browser(const char* uri) {
    return g_str_has_prefix(uri, "http://") || g_str_has_prefix(uri, "https://") || g_str_has_prefix(uri, "mailto:");
}

void open_elsewhere(const char* uri) {
    if (state().hooks.open_external && leaves_for_browser(uri)) state().hooks.open_external(state().hooks.context, uri);
}

// The window shows our page and nothing else: a link to another site, or one meant for a new
// window, opens in the default browser instead.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && origin_of(uri) == state().page_origin) return FALSE;
    webkit_policy_decision_ignore(decision);
    if (webkit_navigation_action_is_user_gesture(action)) open_elsewhere(uri);
    return TRUE;
}

// Page notifications are ours to show; nothing else (camera, location) is granted.
gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) webkit_permission_request_allow(request);
    else webkit_permission_request_deny(request);
    return TRUE;
}

// A crashed page would leave the window blank for good; load it again.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
    std::fprintf(stderr, "[deskshell] page process ended, reloading\n");
    webkit_web_view_reload(view);
}

void stop_timer(guint& timer) {
    if (timer) g_source_remove(timer);
    timer = 0;
}

void arm_release_timer();

// The page is asked first: a reply being written in it is never thrown away.
constexpr const char* PAGE_HOLDS_NOTHING =
    "typeof DesktopBridge === 'object' && DesktopBridge.holdsDraft() === false";

void on_page_answer(GObject* view, GAsyncResult* result, gpointer) {
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    const bool holds_nothing = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
    if (value) g_object_unref(value);
    WindowState& s = state();
    if (!s.window || WEBKIT_WEB_VIEW(view) != s.view || gtk_widget_get_visible(s.window)) return;
    if (!holds_nothing) {
        arm_release_timer();  // asked again later
        return;
    }
    // Not from inside the view's own call-back.
    g_idle_add([](gpointer) -> gboolean {
        WindowState& s = state();
        if (!s.window || gtk_widget_get_visible(s.window)) return G_SOURCE_REMOVE;
        s.releasing = true;
        gtk_widget_destroy(s.window);
        s.releasing = false;
        return G_SOURCE_REMOVE;
    }, nullptr);
}

// A window that stays hidden gives its web view and the engine's processes back; the next
// showing makes them again, as the first one did.
gboolean release_hidden_window(gpointer) {
    WindowState& s = state();
    s.release_timer = 0;
    if (!s.window || gtk_widget_get_visible(s.window)) return G_SOURCE_REMOVE;
    webkit_web_view_evaluate_javascript(s.view, PAGE_HOLDS_NOTHING, -1, nullptr, nullptr, nullptr, on_page_answer,
                                        nullptr);
    return G_SOURCE_REMOVE;
}

void arm_release_timer() {
    WindowState& s = state();
    stop_timer(s.release_timer);
    if (s.release_hidden_ms > 0) s.release_timer = g_timeout_add(s.release_hidden_ms, release_hidden_window, nullptr);
}

void hide_window() {
    gtk_widget_hide(state().window);
    arm_release_timer();
}

gboolean hide_instead_of_closing(GtkWidget*, GdkEvent*, gpointer) {
    hide_window();
    return TRUE;
}

void on_destroy(GtkWidget*, gpointer) {
    WindowState& s = state();
    stop_timer(s.on_top_timer);
    stop_timer(s.release_timer);
    s.window = nullptr;
    s.view = nullptr;
    if (s.releasing) return;
    s.exists = false;
    gtk_main_quit();
}

void pulse_on_top(GtkWindow* window) {
    WindowState& s = state();
    gtk_window_set_keep_above(window, TRUE);
    if (s.on_top_timer) g_source_remove(s.on_top_timer);
    s.on_top_timer = g_timeout_add(ON_TOP_PULSE_MS, [](gpointer) -> gboolean {
        WindowState& s = state();
        s.on_top_timer = 0;
        if (s.window) gtk_window_set_keep_above(GTK_WINDOW(s.window), FALSE);
        return G_SOURCE_REMOVE;
    }, nullptr);
}

// Shown, restored if minimised, and raised above the others for a moment.
void bring_forward(GtkWindow* window) {
    stop_timer(state().release_timer);
    gtk_widget_show(GTK_WIDGET(window));
    gtk_window_deiconify(window);
    gtk_window_present(window);
    pulse_on_top(window);
}

bool minimize_from_page() {
    if (!state().window) return false;
    gtk_window_iconify(GTK_WINDOW(state().window));
    return true;
}

bool hide_from_page() {
    if (!state().window) return false;
    hide_window();
    return true;
}

bool show_from_page() {
    if (!state().window) return false;
    bring_forward(GTK_WINDOW(state().window));
    return true;
}

long long unix_time_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace {

// The window and its web view. A hidden window is made at its first showing: until then
// the web engine's processes (some 150 MB) do not exist.
void build_window() {
    WindowState& s = state();
    WebKitWebContext* context = make_web_context(s.profile_dir);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // A window that closing hides is brought back by the program at the next report, so the
    // page may hide it. Otherwise nothing but the page could bring a hidden window back: the
    // page may only minimise it, and shows it again itself.
    install_page_bridge(content, s.close_hides ? PageRequests{minimize_from_page, hide_from_page, nullptr}
                                               : PageRequests{minimize_from_page, nullptr, show_from_page});
    WebKitSettings* settings = webkit_settings_new();
    apply_view_settings(settings);
    s.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                          content, "settings", settings, nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(context);
    g_signal_connect(s.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(s.view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
    g_signal_connect(s.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);

    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(s.window);
    gtk_window_set_title(window, s.title.c_str());
    gtk_window_set_default_size(window, s.width, s.height);
    GdkGeometry minimum{};
    minimum.min_width = s.min_width;
    minimum.min_height = s.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &minimum, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(s.view));
    // Without this handler closing destroys the window, which ends the GUI loop.
    if (s.close_hides) g_signal_connect(window, "delete-event", G_CALLBACK(hide_instead_of_closing), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), nullptr);

    webkit_web_view_load_uri(s.view, s.url.c_str());
    gtk_widget_show(GTK_WIDGET(s.view));
}

}  // namespace

bool create_window(const zelk_desk_window_options& options, const zelk_desk_hooks& hooks) {
    WindowState& s = state();
    if (s.exists || !options.url || !options.profile_dir) return false;
    s.hooks = hooks;
    s.url = options.url;
    s.title = options.title ? options.title : "";
    s.profile_dir = options.profile_dir;
    s.width = options.width;
    s.height = options.height;
    s.min_width = options.min_width;
    s.min_height = options.min_height;
    s.close_hides = options.close_hides != 0;
    s.release_hidden_ms = options.release_hidden_ms;
    s.page_origin = origin_of(options.url);
    if (!options.hidden) {
        build_window();
        gtk_window_present(GTK_WINDOW(s.window));
    }
    s.exists = true;
    // Queued now, run as soon as the GUI loop turns.
    if (s.hooks.started) invoke_on_gui([] { state().hooks.started(state().hooks.context); });
    return true;
}

void show_window(const char* url) {
    WindowState& s = state();
    std::lock_guard lock(s.window_lock);
    if (!s.exists) return;
    try {
        std::optional<std::string> target;
        // A fresh stamp makes the view fetch the page again instead of reusing a cached copy.
        if (url && *url) target = std::string(url) + "?_t=" + std::to_string(unix_time_ms());
        // One hop onto the GUI thread carries the whole sequence, so its steps stay in order
        // without pauses and this thread never waits for the GUI.
        invoke_on_gui([target] {
            WindowState& s = state();
            if (!s.exists) return;
            if (!s.window) build_window();
            if (target) webkit_web_view_load_uri(s.view, target->c_str());
            bring_forward(GTK_WINDOW(s.window));
        });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "[deskshell] show_window error: %s\n", error.what());
    }
}

}  // namespace deskshell
