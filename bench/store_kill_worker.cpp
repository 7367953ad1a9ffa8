// A process that saves without pause, to be killed with SIGKILL by store_kill.mjs.
// Each round records a conversation (report and reply), renames an earlier one and now
// and then changes a setting; once a round's save is confirmed, the conversation's id
// goes to standard output, so the driver knows which conversations must survive.
//   store_kill_worker <storage directory> <label>
#include <cstdio>
#include <string>
#include <vector>

#include "store/session_manager.h"
#include "store/settings_manager.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "[bench] usage: store_kill_worker <storage directory> <label>\n");
        return 2;
    }
    const std::string label = argv[2];
    zelk::SessionManager sessions(argv[1]);
    zelk::SettingsManager settings(argv[1]);
    std::vector<std::string> ids;
    for (unsigned round = 0;; ++round) {
        const std::string id = sessions.create_session("报告 " + label + " " + std::to_string(round), "/bench")["id"];
        sessions.complete_session("回复 " + std::to_string(round) + std::string(200 + round % 300, 'x'), {});
        if (!ids.empty()) sessions.rename_session(ids[round % ids.size()], "标题 " + std::to_string(round));
        if (round % 7 == 0) settings.update({{"font_size", 12 + round % 9}});
        if (sessions.flush()) {
            ids.push_back(sessions.current_session_id().value_or(id));
            std::printf("%s\n", ids.back().c_str());
            std::fflush(stdout);
        }
    }
}
