#include "core/service_core.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zelk {
namespace {

// Blocks until the test that set the gate opens it (see STORE_LOAD_GATE_VARIABLE).
void pass_load_gate() {
    const char* gate = std::getenv(STORE_LOAD_GATE_VARIABLE);
    if (!gate || !*gate) return;
    const int fd = ::open(gate, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[64];
    while (::read(fd, buffer, sizeof buffer) > 0 || errno == EINTR) errno = 0;
    ::close(fd);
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
