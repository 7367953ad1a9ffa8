#pragma once
// What the process creates once before any service runs: the storage directory,
// both stores, the run state and the port-file location.
#include <filesystem>

#include "core/run_state.h"
#include "store/session_manager.h"
#include "store/settings_manager.h"

namespace zelk {

class ServiceCore {
public:
    explicit ServiceCore(std::filesystem::path storage_dir);
    ServiceCore(const ServiceCore&) = delete;
    ServiceCore& operator=(const ServiceCore&) = delete;

    const std::filesystem::path _storage_dir;
    SessionManager _session_mgr;
    SettingsManager _settings_mgr;
    RunState state;
    const std::filesystem::path PORT_FILE;
};

}  // namespace zelk
