#pragma once
// Lenient base64 decoding of attachments as browsers and scripts send them, and the standard
// encoding (with padding) for handing bytes to a program as plain ASCII.
#include <string>
#include <string_view>

namespace zelk {

// Standard alphabet. Characters outside it are skipped; padding ends the data once a group
// is complete. Throws std::invalid_argument when the data characters do not end on a whole
// group ("Incorrect padding").
std::string decode_base64(std::string_view text);
// The same, the bytes replacing the text in its own buffer, so no second copy is made. On
// failure the text is left partly overwritten.
void decode_base64_in_place(std::string& text);

std::string encode_base64(std::string_view bytes);

}  // namespace zelk
