#include "base/json_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/local_time.h"
#include "base/mapped_file.h"
#include "base/utf8_path.h"
#include "store/storage_dir.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using nlohmann::ordered_json;
using testing::mode_of;
using testing::read_text;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_text;

// Windows has no file modes: the folders' access rules stand in for them.
#ifdef _WIN32
constexpr bool HAS_MODES = false;
#else
constexpr bool HAS_MODES = true;
#endif

TEST(JsonDump, PrettyFormIsTwoSpaceIndentedWithTextAsItselfAndNoFinalNewline) {
    ordered_json value = ordered_json::object();
    value["文字"] = "ü \" \\ \n \x01";
    value["kb"] = 3.0;
    value["half"] = 12.5;
    value["list"] = ordered_json::array();
    value["object"] = ordered_json::object();
    value["nested"] = ordered_json::array({1, nullptr});
    EXPECT_EQ(dump_pretty(value),
              "{\n  \"文字\": \"ü \\\" \\\\ \\n \\u0001\",\n  \"kb\": 3.0,\n  \"half\": 12.5,\n  \"list\": [],\n"
              "  \"object\": {},\n  \"nested\": [\n    1,\n    null\n  ]\n}");
    EXPECT_EQ(dump_pretty(ordered_json::array()), "[]");
}

TEST(JsonDump, InvalidUtf8IsReplacedInsteadOfThrowing) {
    const ordered_json value = {{"bad", "a\xff" "b"}};
    EXPECT_EQ(dump_pretty(value), "{\n  \"bad\": \"a\uFFFDb\"\n}");
    EXPECT_EQ(dump_line(value), "{\"bad\": \"a\uFFFDb\"}");
    EXPECT_EQ(dump_compact(value), "{\"bad\":\"a\uFFFDb\"}");
}

TEST(JsonDump, LineFormSeparatesWithCommaSpaceAndColonSpace) {
    const ordered_json value = ordered_json::parse(R"({"b": [1, 2.5, {"x": null}], "a": "中😀", "e": {}, "f": []})");
    EXPECT_EQ(dump_line(value), R"({"b": [1, 2.5, {"x": null}], "a": "中😀", "e": {}, "f": []})");
    EXPECT_EQ(dump_line(value, true), R"({"b": [1, 2.5, {"x": null}], "a": "\u4e2d\ud83d\ude00", "e": {}, "f": []})");
    EXPECT_EQ(dump_line(ordered_json("\x7f"), true), R"("\u007f")");
    EXPECT_EQ(dump_compact(value), R"({"b":[1,2.5,{"x":null}],"a":"中😀","e":{},"f":[]})");
}

TEST(JsonDump, AStringAppendedAloneIsWrittenAsTheLineFormWritesIt) {
    static constexpr char WITH_NUL[] = "nul \0 and \x01 \x1f \x7f";
    const std::string texts[] = {
        "", "plain", "\" \\ / \b \f \n \r \t", std::string(WITH_NUL, sizeof WITH_NUL - 1),
        "中文 😀 é", "bad \xff\xfe cut \xe4\xb8 overlong \xc0\xaf", "\xed\xa0\x80 surrogate",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(ordered_json(text).dump(-1, ' ', true, ordered_json::error_handler_t::replace));
        std::string out = "head ";
        append_json_string(text, out);
        EXPECT_EQ(out, "head " + dump_line(ordered_json(text)));
    }
}

TEST(JsonDump, ALineWithATextMemberIsTheLineOfTheWholeObject) {
    const ordered_json heads[] = {ordered_json::object(), {{"type", "new_session"}}, {{"a", 1}, {"b", {1, "中"}}}};
    const ordered_json tails[] = {ordered_json::object(), {{"standby", false}, {"model_name", "m 😀"}, {"x", nullptr}}};
    const std::string texts[] = {"", "报告 \"quoted\" \\ \n\t \x01 😀", "bad \xff\xfe"};
    for (const auto& head : heads) {
        for (const auto& tail : tails) {
            for (const std::string& text : texts) {
                ordered_json whole = head;
                whole["summary"] = text;
                for (const auto& [key, value] : tail.items()) whole[key] = value;
                EXPECT_EQ(dump_line_with_text(head, "summary", text, tail), dump_line(whole));
            }
        }
    }
}

TEST(AtomicWrite, ReplacesTheFileWithAPrivateOneAndLeavesNoTemporaryFile) {
    TempDir dir;
    const auto path = dir / "store.json";
    write_text(path, "old");
    std::filesystem::permissions(path, std::filesystem::perms(0644));
    ASSERT_TRUE(write_file_atomically(path, "new"));
    EXPECT_EQ(read_text(path), "new");
    if (HAS_MODES) EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";

    EXPECT_FALSE(write_file_atomically(dir / "missing" / "store.json", "x"));
    ASSERT_TRUE(read_whole_file(path));
    EXPECT_FALSE(read_whole_file(dir / "missing.json"));
}

TEST(AtomicWrite, ManyPiecesAreWrittenInOrder) {
    TempDir dir;
    std::vector<std::string> texts;
    std::string joined;
    for (int i = 0; i < 3000; ++i) {
        texts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + std::string(i % 50, 'x'));
        joined += texts.back();
    }
    const std::vector<std::string_view> pieces(texts.begin(), texts.end());
    ASSERT_TRUE(write_file_atomically(dir / "pieces", pieces));
    EXPECT_EQ(read_text(dir / "pieces"), joined);
}

// Pieces of a mapped file (in runs, out of order, beside text from memory) are copied from
// the file; the result is the same bytes as writing them all from memory.
TEST(AtomicWrite, PiecesOfAMappedFileAreCopiedFromItAndMixWithTextInMemory) {
    TempDir dir;
    std::string old_text;
    for (int i = 0; i < 20000; ++i) old_text += "record " + std::to_string(i) + ",\n";
    write_text(dir / "old", old_text);
    const auto old_file = MappedFile::map(dir / "old", 0);
    ASSERT_TRUE(old_file);
    const std::string_view mapped = old_file->text();
    const std::string fresh = "new text in memory";
    const std::vector<std::string_view> pieces{
        "[", mapped.substr(0, 1000), mapped.substr(1000, 50000), fresh,  // one run of two pieces
        mapped.substr(90000, 7), mapped.substr(10, 5), mapped.substr(mapped.size() - 3), "]"};
    std::string expected;
    for (const auto piece : pieces) expected += piece;
    const MappedFile* const sources[] = {old_file.get()};
    ASSERT_TRUE(write_file_atomically(dir / "new", pieces, sources));
    EXPECT_EQ(read_text(dir / "new"), expected);
    if (HAS_MODES) EXPECT_EQ(mode_of(dir / "new"), 0600u);

    // The mapping is of a private copy: the file cut short or rewritten in place under it
    // changes neither what it reads nor what is copied from it.
    std::filesystem::resize_file(dir / "old", 100);
    write_text(dir / "old", "rewritten");
    EXPECT_EQ(old_file->text(), old_text);
    ASSERT_TRUE(write_file_atomically(dir / "new", pieces, sources));
    EXPECT_EQ(read_text(dir / "new"), expected);
}

TEST(StorageDir, DataFolderBesideTheExecutableElseTheHomeDirectory) {
    TempDir install;
    const auto home = install / "home";
    EXPECT_EQ(choose_storage_dir(install.path(), home), home / ".mcp-ai-zelk");
    write_text(install / "data", "a file, not a folder");
    EXPECT_EQ(choose_storage_dir(install.path(), home), home / ".mcp-ai-zelk");
    std::filesystem::remove(install / "data");
    std::filesystem::create_directory(install / "data");
    EXPECT_EQ(choose_storage_dir(install.path(), home), install / "data");

    ScopedEnv home_env("HOME", utf8_from_path(home));
    ScopedEnv profile_env("USERPROFILE", utf8_from_path(home));  // the home folder on Windows
    EXPECT_EQ(home_dir(), home);
    EXPECT_EQ(_get_storage_dir(), home / ".mcp-ai-zelk") << "the test executable has no data folder beside it";
}

TEST(StorageDir, CreatedPrivateWithParents) {
    TempDir root;
    const auto dir = root / "a" / "b" / ".mcp-ai-zelk";
    ensure_private_dir(dir);
    if (HAS_MODES) EXPECT_EQ(mode_of(dir), 0700u);
    EXPECT_NO_THROW(ensure_private_dir(dir));
    write_text(root / "file", "");
    EXPECT_THROW(ensure_private_dir(root / "file"), std::filesystem::filesystem_error);
}

TEST(LocalTime, IsoFormWithMicrosecondsOnlyWhenNotZero) {
    ScopedEnv tz("TZ", "UTC");
    tzset();
    using namespace std::chrono;
    const system_clock::time_point base{seconds(1741356309)};  // 2025-03-07T14:05:09Z
    EXPECT_EQ(iso_local_timestamp(base), "2025-03-07T14:05:09");
    EXPECT_EQ(iso_local_timestamp(base + microseconds(123456)), "2025-03-07T14:05:09.123456");
    EXPECT_EQ(iso_local_timestamp(base + microseconds(7)), "2025-03-07T14:05:09.000007");
    EXPECT_EQ(iso_local_timestamp(system_clock::time_point{} - microseconds(1)), "1969-12-31T23:59:59.999999");
    {
        ScopedEnv shanghai("TZ", "Asia/Shanghai");
        tzset();
        EXPECT_EQ(iso_local_timestamp(base), "2025-03-07T22:05:09");
    }
    tzset();
}

}  // namespace
}  // namespace zelk
