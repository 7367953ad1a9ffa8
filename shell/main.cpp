// The program's entry: start the service core once, then run the mode the arguments ask for.
#include "service/service_core.h"
#include "shell/run_mode.h"
#include "store/storage_dir.h"

int main(int argc, char** argv) {
    // Lives until the process ends; threads of the services use it to the very last moment.
    static zelk::ServiceCore& core = *new zelk::ServiceCore(zelk::_get_storage_dir());
    if (zelk::_is_server_mode(argc, argv)) zelk::run_headless_server(core);
    return zelk::run_headless_desktop(core);
}
