// The export route on Windows: the reply names the chosen path in UTF-8 whatever the
// system's code page. The outcomes and their replies are tested on Linux over loopback.
#include "base/utf8_path.h"
#include "desktop/export_standins_windows.h"
#include "web/chat_export.h"

namespace zelk::testing {
namespace {

TEST(ChatExportOnWindows, TheSavedPathIsRepliedInUtf8) {
    const WindowsExportStandins desktop;
    const std::filesystem::path chosen = desktop.out / path_from_utf8("周报 😀 é.txt");
    desktop.answer_path(chosen);
    const HttpResponse reply = handle_export({{"format", "txt"}, {"content", "x\n"}, {"title", "t"}});
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.body, json_reply({{"success", true}, {"path", utf8_from_path(chosen)}}).body);
    EXPECT_EQ(read_text(chosen), "x\r\n");
}

}  // namespace
}  // namespace zelk::testing
