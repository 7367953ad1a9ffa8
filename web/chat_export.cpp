#include "web/chat_export.h"

#include <stdexcept>
#include <string>

#include "base/json_members.h"
#include "base/utf8_path.h"
#include "desktop/conversation_export.h"

namespace zelk {
namespace {

HttpResponse failure(unsigned status, const std::string& error) {
    return json_reply({{"success", false}, {"error", error}}, status);
}

}  // namespace

HttpResponse handle_export(const nlohmann::ordered_json& body) {
    if (!body.is_object()) throw std::invalid_argument("export body is not a JSON object");
    const std::string format = string_member(body, "format", "html");
    const std::string content = string_member(body, "content");
    const std::string title = string_member(body, "title", "chat_export");
    const std::string language = string_member(body, "language");
    if (content.empty()) return failure(400, "No content");

    const ExportOutcome outcome = export_conversation({format, content, title, language});
    switch (outcome.kind) {
        case ExportOutcome::Kind::Saved: return json_reply({{"success", true}, {"path", utf8_from_path(outcome.path)}});
        case ExportOutcome::Kind::Cancelled: return failure(200, "cancelled");
        case ExportOutcome::Kind::Failed: break;
    }
    return failure(500, outcome.error);
}

}  // namespace zelk
