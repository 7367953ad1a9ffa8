#include "web_profile.h"

namespace deskshell {

namespace {

// The web process frees its caches early and is told to trim hard well before the page could
// grow large; the page itself needs far less than these figures.
constexpr unsigned WEB_PROCESS_MEMORY_LIMIT_MB = 160;
constexpr unsigned NETWORK_PROCESS_MEMORY_LIMIT_MB = 60;

WebKitMemoryPressureSettings* memory_pressure_settings(unsigned limit_mb) {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, limit_mb);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.33);
    webkit_memory_pressure_settings_set_strict_threshold(settings, 0.5);
    webkit_memory_pressure_settings_set_poll_interval(settings, 10.0);
    return settings;
}

}  // namespace

WebKitWebContext* make_web_context(const std::string& profile_dir) {
    // Applies to network processes started after this call, so before the context exists.
    WebKitMemoryPressureSettings* network_pressure = memory_pressure_settings(NETWORK_PROCESS_MEMORY_LIMIT_MB);
    webkit_website_data_manager_set_memory_pressure_settings(network_pressure);
    webkit_memory_pressure_settings_free(network_pressure);

    const std::string cache_dir = profile_dir + "/cache";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", profile_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitMemoryPressureSettings* web_pressure = memory_pressure_settings(WEB_PROCESS_MEMORY_LIMIT_MB);
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                    "memory-pressure-settings", web_pressure, nullptr));
    webkit_memory_pressure_settings_free(web_pressure);
    g_object_unref(data);

    // One document that stays open: no page cache, no prefetching of other pages.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_set_spell_checking_enabled(context, FALSE);
    return context;
}

void apply_view_settings(WebKitSettings* settings) {
    // Software drawing without a compositor: the largest saving for a page like ours.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_media_stream(settings, FALSE);
    webkit_settings_set_enable_webrtc(settings, FALSE);
    webkit_settings_set_enable_encrypted_media(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
}

}  // namespace deskshell
