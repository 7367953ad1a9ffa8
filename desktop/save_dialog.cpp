#include "desktop/save_dialog.h"

#include "base/utf8_path.h"

namespace zelk {
namespace {

// Byte-wise, so a file name that is not UTF-8 comes back as the system spelled it.
std::string_view trim_line_space(std::string_view text) {
    constexpr std::string_view SPACE = " \t\n\r\f\v";
    const std::size_t begin = text.find_first_not_of(SPACE);
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(SPACE) + 1 - begin);
}

}  // namespace

SaveChoice save_choice_from_answer(std::string_view output, std::string_view program_name) {
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    if (output.starts_with(BYTE_ORDER_MARK)) output.remove_prefix(BYTE_ORDER_MARK.size());
    const std::string_view answer = trim_line_space(output);
    if (answer.empty()) return SaveChoice::cancelled();
    std::filesystem::path path = path_from_utf8(answer);
    if (!path.is_absolute()) return SaveChoice::failed(std::string(program_name) + " answered a path that is not absolute");
    return {SaveChoice::Kind::Chosen, std::move(path), {}};
}

}  // namespace zelk
