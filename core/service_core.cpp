#include "core/service_core.h"

#include "base/environment.h"
#include "base/json_file.h"
#include "base/utf8_path.h"

namespace zelk {
namespace {

// Blocks until the test that set the gate opens it (see STORE_LOAD_GATE_VARIABLE).
void pass_load_gate() {
    // Reading to its end waits for the test to open the gate and close it again.
    if (const auto gate = nonempty_environment_value(STORE_LOAD_GATE_VARIABLE)) read_whole_file(path_from_utf8(*gate));
}

}  // namespace

ServiceCore::ServiceCore(std::filesystem::path storage_dir)
    : _storage_dir(std::move(storage_dir)),
      _session_mgr(_storage_dir, SessionManager::DEFER_LOAD),
      _settings_mgr(_storage_dir),
      PORT_FILE(_storage_dir / "active_port") {
    store_loader_ = std::thread([this] {
        pass_load_gate();
        _session_mgr.load();
    });
}

ServiceCore::~ServiceCore() { store_loader_.join(); }

}  // namespace zelk
