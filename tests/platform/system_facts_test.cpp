// What each system's own calls give: the system information record, local time, the
// secure random source and the lower case of characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <set>
#include <string>

#include "base/local_time.h"
#include "base/secure_random.h"
#include "base/unicode_text.h"
#include "service/tools.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using testing::ScopedEnv;

TEST(SystemFacts, TheRecordNamesThisSystemAndItsVariables) {
#ifdef _WIN32
    const std::string platform = "windows";
#else
    const std::string platform = "linux";
#endif
    ScopedEnv ssh_client("SSH_CLIENT", "");
    ScopedEnv ssh_connection("SSH_CONNECTION", std::nullopt);
    ScopedEnv wsl("WSL_DISTRO_NAME", "Debian 中文");
    const auto info = get_system_info();
    EXPECT_EQ(info["平台"], platform);
    EXPECT_FALSE(info["架构"].get<std::string>().empty());
    EXPECT_FALSE(info["主机名"].get<std::string>().empty());
    EXPECT_EQ(info["WSL 环境"], true);
    EXPECT_EQ(info["远程环境"], false);
    EXPECT_EQ(info["环境变量"]["SSH_CLIENT"], "");
    EXPECT_EQ(info["环境变量"]["SSH_CONNECTION"], nullptr);
    EXPECT_EQ(info["环境变量"]["WSL_DISTRO_NAME"], "Debian 中文");
}

TEST(SystemFacts, LocalTimeFollowsTheZone) {
    using namespace std::chrono;
    const system_clock::time_point base{seconds(1741356309)};  // 2025-03-07T14:05:09Z
    {
        ScopedEnv utc("TZ", "UTC0");  // the POSIX form, which both run-times read
        tzset();
        EXPECT_EQ(iso_local_timestamp(base), "2025-03-07T14:05:09");
        EXPECT_EQ(iso_local_timestamp(base + microseconds(123456)), "2025-03-07T14:05:09.123456");
        EXPECT_EQ(iso_local_timestamp(system_clock::time_point{} - microseconds(1)), "1969-12-31T23:59:59.999999");
        ScopedEnv east("TZ", "CST-8");
        tzset();
        EXPECT_EQ(iso_local_timestamp(base), "2025-03-07T22:05:09");
        const std::tm utc_fields = utc_calendar(1741356309);
        EXPECT_EQ(utc_fields.tm_hour, 14);
        EXPECT_EQ(utc_fields.tm_wday, 5);  // a Friday
        EXPECT_EQ(utc_calendar(-1).tm_year, 69);
    }
    tzset();
}

TEST(SystemFacts, SecureRandomFillsEveryByte) {
    std::string first(1 << 16, '\0'), second(1 << 16, '\0');
    fill_secure_random(first.data(), first.size());
    fill_secure_random(second.data(), second.size());
    EXPECT_NE(first, second);
    // 65536 random bytes take every value; a part left unfilled would show as many zeros.
    EXPECT_EQ(std::set<char>(first.begin(), first.end()).size(), 256u);
    EXPECT_LT(std::count(first.begin(), first.end(), '\0'), 512);
}

TEST(SystemFacts, CharactersLowerAsUnicodeSays) {
    const struct {
        char32_t upper, lower;
    } cases[] = {
        {U'Ä', U'ä'},         {U'Σ', U'σ'},        {U'Ж', U'ж'},  {U'Ａ', U'ａ'}, {U'\U00010400', U'\U00010428'},
        {U'ä', U'ä'},         {U'中', U'中'},        {U'😀', U'😀'}, {U'ǅ', U'ǆ'},  {U'\u1E9E', U'ß'},
        {U'\u2126', U'ω'},    {U'\u212A', U'k'},    {U'ϴ', U'θ'},  {U'İ', U'i'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(text::lower_code_point(c.upper)), static_cast<std::uint32_t>(c.lower))
            << std::hex << static_cast<std::uint32_t>(c.upper);
    EXPECT_TRUE(text::lower(U"İSTANBUL Äpfel") == U"i\u0307stanbul äpfel");
}

}  // namespace
}  // namespace zelk
