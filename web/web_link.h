// The link a browser opens: http://ADDRESS:PORT/r/TOKEN/
#pragma once

#include <cstdint>
#include <string>

#include "web/web_remote_config.h"

namespace tessivane {

// The address the link names: 127.0.0.1 for this computer only; for the local
// network, the machine's first IPv4 address that is not a loopback one (its
// host name when it has none). Empty while off.
std::string webLinkHost(WebRemoteMode mode);
// The whole link; `port` is where the server listens.
std::string webRemoteLink(const std::string& host, std::uint16_t port, const std::string& token);

}  // namespace tessivane
