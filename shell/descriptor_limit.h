#pragma once
// The process's own limit on open descriptors.

namespace zelk {

// Raises the soft limit on open descriptors to the hard one: each page connection holds one,
// and the common soft limit of 1,024 is low for a server. A failure leaves the limit as it was.
void raise_descriptor_limit();

}  // namespace zelk
