#pragma once
// The arguments that only inform: --help and --version answer and end the program before
// anything starts.
#include <optional>

namespace zelk {

// The exit code when the arguments asked only for information (already printed) or named no
// run mode (usage on stderr, 2), else nothing.
std::optional<int> answer_information_request(int argc, char** argv);

}  // namespace zelk
