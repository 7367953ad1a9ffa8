// A reply is read out of the message it came in and its images written into the store and
// the tool result: the members keep their names and order, and image data is moved, not copied.
#include <gtest/gtest.h>

#include <stdexcept>

#include "store/feedback_result.h"

namespace zelk {
namespace {

using nlohmann::ordered_json;

TEST(FeedbackResultJson, ReplyTakesTextsAndUsableImagesOutOfTheMessage) {
    ordered_json message = ordered_json::parse(R"({
        "feedback": "looks good", "history_context": "earlier talk",
        "images": [
            {"data": "QUJD", "mimeType": "image/png", "name": "shot.png"},
            {"data": "REVG", "mimeType": "image/jpeg"},
            {"data": "", "mimeType": "image/png"},
            {"data": "R0hJ"},
            {"data": "SktM", "mimeType": "image/gif", "name": 7},
            "not an image"
        ],
        "files": [{"name": "a.txt", "data": "eA=="}]})");
    const FeedbackResult result = take_reply(reply_members(message));

    EXPECT_EQ(result.feedback, "looks good");
    EXPECT_EQ(result.history_context, "earlier talk");
    ASSERT_EQ(result.images.size(), 3u);
    const struct {
        const char* data;
        const char* mime;
        const char* name;
    } expected[] = {{"QUJD", "image/png", "shot.png"}, {"REVG", "image/jpeg", "image"}, {"SktM", "image/gif", "image"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result.images[i].data, expected[i].data) << i;
        EXPECT_EQ(result.images[i].mimeType, expected[i].mime) << i;
        EXPECT_EQ(result.images[i].name, expected[i].name) << i;
    }
    // Moved out: the message no longer holds the texts or the kept images' data.
    EXPECT_EQ(message["feedback"], "");
    EXPECT_EQ(message["images"][0]["data"], "");
    EXPECT_EQ(message["images"][3]["data"], "R0hJ");  // not kept, left as it was
    // Files are the intake's to save; they stay in the message.
    EXPECT_TRUE(result.files.empty());
    EXPECT_EQ(message["files"][0]["data"], "eA==");
}

TEST(FeedbackResultJson, ReplyMembersOfTheWrongKindAreRefused) {
    for (const char* text : {R"("just text")", R"([1])", R"({"feedback": 1})", R"({"images": {}})",
                             R"({"files": "a"})", R"({"history_context": []})"}) {
        ordered_json message = ordered_json::parse(text);
        EXPECT_THROW(reply_members(message), std::invalid_argument) << text;
    }
    ordered_json empty = ordered_json::object();
    const ReplyMembers members = reply_members(empty);
    EXPECT_FALSE(members.feedback || members.images || members.files || members.history_context);
}

TEST(FeedbackResultJson, SentFileIsReadWhereItLies) {
    ordered_json entry = ordered_json::parse(R"({"name": "notes.md", "data": "eA==", "mimeType": "text/markdown"})");
    const SentFile file = read_sent_file(entry);
    EXPECT_EQ(file.name, "notes.md");
    EXPECT_EQ(file.mimeType, "text/markdown");
    EXPECT_EQ(file.data, &entry["data"].get_ref<std::string&>());

    ordered_json untyped = ordered_json::parse(R"({"name": "blob", "data": "eA==", "mimeType": 3})");
    EXPECT_EQ(read_sent_file(untyped).mimeType, "application/octet-stream");

    for (const char* text : {R"({"name": 1, "data": "eA=="})", R"({"name": "a", "data": 1})", R"({"data": "eA=="})",
                             R"({"name": "a"})"}) {
        ordered_json bad = ordered_json::parse(text);
        EXPECT_THROW(read_sent_file(bad), std::invalid_argument) << text;
    }
}

TEST(FeedbackResultJson, ImageIsWrittenAsContentItemAndAsStoredMeta) {
    ImageAttachment image{std::string(4096, 'A'), "image/png", ""};
    EXPECT_EQ(image_meta(image).dump(), R"({"name":"image","mimeType":"image/png","size_kb":3.0})");
    ImageAttachment half{std::string(2731, 'A'), "image/jpeg", "a\xff.jpg"};
    EXPECT_EQ(image_meta(half).dump(), "{\"name\":\"a\xEF\xBF\xBD.jpg\",\"mimeType\":\"image/jpeg\",\"size_kb\":2.0}");

    const std::string data(1 << 20, 'Q');
    ImageAttachment large{data, "image/png", "big.png"};
    const char* const buffer = large.data.data();
    const ordered_json item = image_content(std::move(large));
    EXPECT_EQ(item.dump().substr(0, 32), R"({"type":"image","data":"QQQQQQQQ)");
    EXPECT_EQ(item["mimeType"], "image/png");
    EXPECT_EQ(item.size(), 3u);
    // The very buffer is handed over, not a copy of it.
    EXPECT_EQ(item["data"].get_ref<const std::string&>().data(), buffer);
    EXPECT_TRUE(large.data.empty());
}

}  // namespace
}  // namespace zelk
