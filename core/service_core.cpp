#include "core/service_core.h"

namespace zelk {

ServiceCore::ServiceCore(std::filesystem::path storage_dir)
    : _storage_dir(std::move(storage_dir)),
      _session_mgr(_storage_dir),
      _settings_mgr(_storage_dir),
      PORT_FILE(_storage_dir / "active_port") {}

}  // namespace zelk
