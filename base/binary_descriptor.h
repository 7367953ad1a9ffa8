#pragma once
// Descriptors that carry bytes exactly. The Windows run-time opens the standard streams in
// text mode, which writes LF as CRLF and takes Ctrl-Z on input for its end.

namespace zelk {

// Bytes pass through `fd` unchanged in both directions from now on.
void use_binary_mode(int fd);

}  // namespace zelk
