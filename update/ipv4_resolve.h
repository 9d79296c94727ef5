// A host name to its first IPv4 address. The system's lookup blocks with no
// limit of its own, so it runs on a thread of its own that nobody joins: the
// caller gives up at its deadline or stop, and a late answer is dropped with
// that thread. An IPv4 literal needs no lookup at all.
#pragma once

#include <netinet/in.h>

#include <optional>
#include <string>

#include "update/deadline_socket.h"

namespace tessivane {

std::optional<in_addr> resolveIpv4(const std::string& name, const WaitLimits& limits);

}  // namespace tessivane
