#pragma once
// Finds the agent's model name in a report that did not name one, and takes its line out.
#include <optional>
#include <string>

namespace zelk {

struct ModelNameFound {
    std::string model_name;
    std::string report;  // the report without the model line
};

std::optional<ModelNameFound> extract_model_name(const std::string& report);

}  // namespace zelk
