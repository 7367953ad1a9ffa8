#pragma once
// zelk_back's arguments, described once: the same table gives the tool's input schema and
// the lenient reading of a call's arguments, so each default is written in one place.
#include <string>

#include <nlohmann/json.hpp>

namespace zelk {

// The arguments as the call uses them.
struct ZelkBackArguments {
    std::string project_directory;
    std::string summary;
    std::string model_name;
};

// {"type": "object", "properties": {...}}, the properties in the table's order.
nlohmann::ordered_json zelk_back_input_schema();

// A text member that is not text, or is missing, reads as its default. Texts are moved out
// of `arguments`: a report may be hundreds of megabytes.
ZelkBackArguments read_zelk_back_arguments(nlohmann::ordered_json& arguments);

}  // namespace zelk
