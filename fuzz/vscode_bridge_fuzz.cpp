// The editor bridge on arbitrary settings-file text: the comment stripper, the read and the
// in-place write. Stripping only ever removes text; a write that reports success reads back
// as asked, and a refused one leaves the file byte for byte; on a plain JSON object without
// the member, writing either value adds it so that reading gives that value back.
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "fuzz_support.h"
#include "store/vscode_bridge.h"

namespace {

using zelk::fuzz::check;

constexpr std::string_view AUTO_APPROVE_KEY = "chat.tools.autoApprove";

// A JSON object without comments that holds the member neither as written nor escaped.
bool is_plain_object_without_member(std::string_view text) {
    if (!zelk::utf8::is_valid(text) || text.find(AUTO_APPROVE_KEY) != std::string_view::npos ||
        text.find('\0') != std::string_view::npos)
        return false;
    const auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
    return !parsed.is_discarded() && parsed.is_object() && !parsed.contains(AUTO_APPROVE_KEY);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path settings_file = [] {
        zelk::fuzz::scratch_home();
        const std::filesystem::path file = zelk::_get_vscode_settings_path();
        std::filesystem::create_directories(file.parent_path());
        return file;
    }();
    const std::string_view input = zelk::fuzz::as_text(data, size);

    const std::string stripped = zelk::_strip_json_comments(input);
    check(stripped.size() <= zelk::utf8::repair(input).size(), "stripping comments never adds text");

    zelk::testing::write_text(settings_file, std::string(input));
    const bool before = zelk::_read_vscode_auto_approve();
    const bool written = zelk::_write_vscode_auto_approve(!before);
    const bool after = zelk::_read_vscode_auto_approve();
    if (written) {
        check(after == !before, "a write reported as done reads back as asked");
    } else {
        check(zelk::testing::read_text(settings_file) == input, "a refused write leaves the file as it was");
    }

    if (is_plain_object_without_member(input)) {
        check(!before, "a file without the member reads as off");
        check(written, "the member is added to a plain JSON object");
        check(after, "the added member reads back");
        check(zelk::_write_vscode_auto_approve(false), "the added member is switched in place");
        check(!zelk::_read_vscode_auto_approve(), "the switched member reads back");
    }
    return 0;
}
