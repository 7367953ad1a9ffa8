// The program's entry: start the service core once, then run the mode the arguments ask for.
#include <exception>
#include <iostream>

#include "core/service_core.h"
#include "shell/command_line.h"
#include "shell/desk_loader.h"
#include "shell/descriptor_limit.h"
#include "shell/run_mode.h"
#include "shell/stop_signals.h"
#include "store/storage_dir.h"

int main(int argc, char** argv) {
    if (const auto code = zelk::answer_information_request(argc, argv)) return *code;
    zelk::ignore_broken_pipes();
    zelk::prepare_window_environment();
    zelk::block_stop_signals();
    zelk::raise_descriptor_limit();
    // Lives until the process ends; threads of the services use it to the very last moment.
    static zelk::ServiceCore& core = *new zelk::ServiceCore(zelk::_get_storage_dir());
    zelk::finish_writes_on_stop_signals(core);
    if (zelk::_is_server_mode(argc, argv)) zelk::run_server(core);
    return zelk::run_desktop(core);
}
