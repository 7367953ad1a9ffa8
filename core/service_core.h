#pragma once
// What the process creates once before any service runs: the storage directory,
// both stores, the run state and the port-file location.
#include <filesystem>
#include <thread>

#include "core/run_state.h"
#include "store/session_manager.h"
#include "store/settings_manager.h"

namespace zelk {

class ServiceCore {
public:
    // The conversations load on a thread of their own, so that nothing which does not
    // need them (the MCP handshake above all) waits for a long history.
    explicit ServiceCore(std::filesystem::path storage_dir);
    ~ServiceCore();  // waits for the load to end
    ServiceCore(const ServiceCore&) = delete;
    ServiceCore& operator=(const ServiceCore&) = delete;

    const std::filesystem::path _storage_dir;
    SessionManager _session_mgr;
    SettingsManager _settings_mgr;
    RunState state;
    const std::filesystem::path PORT_FILE;

private:
    std::thread store_loader_;
};

// For tests: when the environment names a FIFO in this variable, the store's load starts
// only once something has been written to it and it was closed.
inline constexpr const char* STORE_LOAD_GATE_VARIABLE = "ZELK_TEST_STORE_LOAD_GATE";

}  // namespace zelk
