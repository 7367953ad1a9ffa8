// The text codecs of the web service: the page's percent-encoding and placeholders,
// form bodies and the lenient base64 of attachments.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/base64.h"
#include "web/page_template.h"
#include "base/percent_encoding.h"
#include "web/request_guard.h"

namespace zelk {
namespace {

TEST(PercentEncoding, KeepsOnlyUnreservedBytesAndNeverQuotesOrBreaks) {
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09_.-~", "AZaz09_.-~"},
        {"a b/c?d=e&f", "a%20b%2Fc%3Fd%3De%26f"},
        {"It's </script>\n\r\t\\\"{}", "It%27s%20%3C%2Fscript%3E%0A%0D%09%5C%22%7B%7D"},
        {"你好 é", "%E4%BD%A0%E5%A5%BD%20%C3%A9"},
        {std::string("\0\xff", 2), "%00%FF"},
        {"+%", "%2B%25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percent_encode(c.text), c.encoded) << c.text;
        EXPECT_EQ(percent_encode(c.text).find_first_of("'\\\n\r{}"), std::string::npos);
    }
}

TEST(PageTemplate, FillsEveryOccurrenceAndNoValueCanFormAPlaceholder) {
    const std::string page =
        "s='{{SUMMARY_ENCODED}}' id={{SESSION_ID}} sb={{STANDBY_MODE}} ws={{WS_PORT}} again={{WS_PORT}},{{SESSION_ID}}";
    EXPECT_EQ(fill_page_template(page, {"{{WS_PORT}} {{SESSION_ID}}", "ab12cd34", false, 40123}),
              "s='%7B%7BWS_PORT%7D%7D%20%7B%7BSESSION_ID%7D%7D' id=\"ab12cd34\" sb=false ws=40123 again=40123,\"ab12cd34\"");
    EXPECT_EQ(fill_page_template(page, {"", "standby", true, 0}),
              "s='' id=\"standby\" sb=true ws=0 again=0,\"standby\"");
    EXPECT_EQ(fill_page_template(page, {"", "{{WS_PORT}}", true, 7}),
              "s='' id=\"{{WS_PORT}}\" sb=true ws=7 again=7,\"{{WS_PORT}}\"");
    EXPECT_EQ(fill_page_template("no placeholders {{OTHER}} {{", {"x", "unknown", false, 1}), "no placeholders {{OTHER}} {{");
}

TEST(PageTemplate, AConversationIdCannotLeaveItsScript) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"</script><script>alert(1)</script>", R"("\u003c/script\u003e\u003cscript\u003ealert(1)\u003c/script\u003e")"},
        {"a'b\"c\\d", R"("a'b\"c\\d")"},
        {"x\ny<!--z&", R"("x\ny\u003c!--z\u0026")"},
        {"line\u2028sep\u2029", R"("line\u2028sep\u2029")"},
        {"", R"("")"},
    };
    for (const auto& [id, literal] : cases) EXPECT_EQ(fill_page_template("{{SESSION_ID}}", {"", id, false, 0}), literal) << id;
}

TEST(PageTemplate, TheDefaultsAreTheStoresAndCannotLeaveTheirScript) {
    EXPECT_EQ(nlohmann::ordered_json::parse(fill_page_template("{{SERVER_DEFAULTS}}", {"", "standby", true, 0})), DEFAULT_SETTINGS());
    const nlohmann::ordered_json hostile = {{"b", "</script><!--&\u2028"}, {"a", {1, nullptr, "{{WS_PORT}}"}}};
    EXPECT_EQ(fill_page_template("d={{SERVER_DEFAULTS}} ws={{WS_PORT}}", {"", "standby", true, 9, hostile}),
              R"(d={"b":"\u003c/script\u003e\u003c!--\u0026\u2028","a":[1,null,"{{WS_PORT}}"]} ws=9)");
}

TEST(FormBody, FirstNonEmptyValueDecoded) {
    const struct {
        std::string body;
        std::optional<std::string> value;
    } cases[] = {
        {"feedback=hello+world", "hello world"},
        {"a=1&feedback=%E4%BD%A0%E5%A5%BD&feedback=second", "你好"},
        {"feedback=&feedback=later", "later"},
        {"feedback", std::nullopt},
        {"feedback=", std::nullopt},
        {"other=1", std::nullopt},
        {"", std::nullopt},
        {"fee%64back=encoded+name", "encoded name"},
        {"feedback=100%25+sure%zz%2", "100% sure%zz%2"},
        {"feedback=a%2Bb%26c%3Dd", "a+b&c=d"},
        {"feedback=%FF", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(first_form_value(c.body, "feedback"), c.value) << c.body;
}

TEST(Base64, DecodesLenientlyAndRefusesBadPadding) {
    const struct {
        std::string text;
        std::string bytes;
    } decoded[] = {
        {"", ""},
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"YWJj", "abc"},
        {"YW\nJj\r\n ", "abc"},
        {"Y!W*J-j", "abc"},
        {"YQ==trailing ignored", "a"},
        {"abc=", "i\xb7"},
        {"/+8=", "\xff\xef"},
        {"AAECAwQFBgcICQ==", std::string("\0\1\2\3\4\5\6\7\x08\x09", 10)},
    };
    for (const auto& c : decoded) {
        EXPECT_EQ(decode_base64(c.text), c.bytes) << c.text;
        std::string in_place = c.text;
        decode_base64_in_place(in_place);
        EXPECT_EQ(in_place, c.bytes) << c.text;
    }
    for (const char* bad : {"YQ", "YWJ", "Y", "YWJjZ", "Y===", "@@@Y", "YQ=junk="}) {
        EXPECT_THROW(decode_base64(bad), std::invalid_argument) << bad;
        std::string in_place = bad;
        EXPECT_THROW(decode_base64_in_place(in_place), std::invalid_argument) << bad;
    }
}

TEST(Base64, EncodesWithTheStandardAlphabetAndPadding) {
    for (const char* text : {"", "YQ==", "YWI=", "YWJj", "/+8=", "AAECAwQFBgcICQ==", "5a+85Ye65a+56K+d8J+YgA=="})
        EXPECT_EQ(encode_base64(decode_base64(text)), text);
}

TEST(RequestGuard, HostAndOriginMustNameOurLoopbackPort) {
    EXPECT_TRUE(is_loopback_host("127.0.0.1:8080", 8080));
    EXPECT_TRUE(is_loopback_host("localhost:8080", 8080));
    for (const char* host : {"127.0.0.1:80800", "127.0.0.1:808", "127.0.0.1", "localhost:", "evil:8080",
                             "127.0.0.1:8080 ", "x127.0.0.1:8080", "localhost.:8080", ""})
        EXPECT_FALSE(is_loopback_host(host, 8080)) << host;
    EXPECT_FALSE(is_loopback_host("127.0.0.1:0", 0));

    EXPECT_TRUE(is_own_origin("http://127.0.0.1:8080", 8080));
    EXPECT_TRUE(is_own_origin("http://localhost:8080", 8080));
    for (const char* origin : {"https://127.0.0.1:8080", "http://127.0.0.1:8080/", "null", "http://evil:8080",
                               "127.0.0.1:8080", "http://127.0.0.1:9090"})
        EXPECT_FALSE(is_own_origin(origin, 8080)) << origin;
}

}  // namespace
}  // namespace zelk
