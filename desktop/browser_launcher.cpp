#include "desktop/browser_launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "base/child_process.h"
#include "base/window_only_variables.h"

namespace zelk {

void open_in_default_browser(const std::string& url) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return;
    // stdout is the MCP channel: the opener and the browser it starts must not write there.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    // The browser it may start outlives us: it must take signals as any program does.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    reset_child_signals(attributes);
    std::vector<char*> environment = environment_for_children();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();  // reap it whenever it ends
}

}  // namespace zelk
