// The file pieces the stores stand on, as each system provides them: a replacement is all
// or nothing, a lock excludes a second holder, a mapped version stays as it was read, and a
// replaced file is known to be another version.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/file_identity.h"
#include "base/file_lock.h"
#include "base/json_file.h"
#include "base/mapped_file.h"
#include "base/utf8_path.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using namespace std::chrono_literals;

// The folder's entries other than `keep`: a temporary file left behind shows here.
std::vector<std::string> strays(const std::filesystem::path& dir, const std::string& keep) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = utf8_from_path(entry.path().filename());
        if (name != keep) names.push_back(name);
    }
    return names;
}

TEST(AtomicReplace, AFailedReplacementKeepsTheOldFileAndLeavesNoTemporaryFile) {
    testing::TempDir dir;
    const std::string name = "会话 sessions.json";
    const auto path = dir.path() / path_from_utf8(name);
    ASSERT_TRUE(write_file_atomically(path, "old"));
    ASSERT_EQ(testing::read_text(path), "old");

    // A writer that fails halfway, after some of the new text is in the temporary file.
    FilePiece pieces[] = {{"new text, ", {}}, {{}, [](auto& out) {
                                                   out.write_characters("half", 4);
                                                   throw std::runtime_error("the value cannot be written");
                                               }}};
    EXPECT_THROW(write_file_atomically(path, pieces, {}), std::runtime_error);
    EXPECT_EQ(testing::read_text(path), "old");
    EXPECT_EQ(strays(dir.path(), name), std::vector<std::string>{});

    // A target that cannot be replaced: a folder of that name, which keeps its content.
    const auto folder = dir.path() / "folder.json";
    std::filesystem::create_directory(folder);
    testing::write_text(folder / "inside", "kept");
    EXPECT_FALSE(write_file_atomically(folder, "new"));
    EXPECT_EQ(testing::read_text(folder / "inside"), "kept");
    EXPECT_EQ(strays(dir.path(), name), std::vector<std::string>{"folder.json"});
}

TEST(FileLockTest, ASecondHolderWaitsUntilTheFirstLetsGo) {
    testing::TempDir dir;
    const auto lock_file = dir.path() / path_from_utf8("锁 sessions.json.lock");
    std::atomic<bool> second_holds = false;
    auto first = std::make_unique<FileLock>(lock_file);
    // A second open of the file, as another process makes it: flock and LockFileEx both
    // lock per open file, so a thread of ours stands for that process.
    std::thread second([&] {
        const FileLock lock(lock_file);
        second_holds = true;
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(second_holds) << "two holders of one lock at once";
    first.reset();
    second.join();
    EXPECT_TRUE(second_holds);
    EXPECT_TRUE(std::filesystem::exists(lock_file)) << "the lock file stays for the next holder";
}

TEST(MappedFileTest, AMappedVersionKeepsItsTextWhateverHappensToTheFile) {
    testing::TempDir dir;
    const auto path = dir.path() / path_from_utf8("映射.json");
    const std::string first = std::string(5000, 'a') + "the end";
    testing::write_text(path, first);
    FileIdentity version;
    const auto mapped = MappedFile::map(path, 64, &version);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(version, file_identity_at(path));
    EXPECT_EQ(version.size, static_cast<std::int64_t>(first.size()));
    ASSERT_GE(mapped->readable(), first.size() + 64);
    EXPECT_EQ(std::string(mapped->text().data() + first.size(), 64), std::string(64, '\0')) << "the padding";

    ASSERT_TRUE(write_file_atomically(path, "replaced"));
    EXPECT_EQ(mapped->text(), first);
    testing::write_text(path, "x");  // rewritten in place, shorter
    EXPECT_EQ(mapped->text(), first);

    // Its pieces are written into a new file from the version that was read.
    const std::string_view run = mapped->text().substr(5000);
    const MappedFile* sources[] = {mapped.get()};
    const std::string_view pieces[] = {"<", run, ">"};
    ASSERT_TRUE(write_file_atomically(dir.path() / "copy", pieces, sources));
    EXPECT_EQ(testing::read_text(dir.path() / "copy"), "<the end>");

    errno = 0;
    EXPECT_EQ(MappedFile::map(dir.path() / "missing", 0), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(FileIdentityTest, AReplacedFileIsAnotherVersionEvenWithTheSameContent) {
    testing::TempDir dir;
    const auto path = dir.path() / path_from_utf8("版本.json");
    EXPECT_FALSE(file_identity_at(path).exists);
    ASSERT_TRUE(write_file_atomically(path, "same"));
    const FileIdentity first = file_identity_at(path);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 4);
    EXPECT_EQ(file_identity_at(path), first) << "an untouched file keeps its identity";
    ASSERT_TRUE(write_file_atomically(path, "same"));
    EXPECT_NE(file_identity_at(path), first);
}

}  // namespace
}  // namespace zelk
