// Writing a whole buffer to a descriptor: write() may take less than it is
// given, or be interrupted by a signal.
#pragma once

#include <string_view>

namespace tessivane {

// False on the first error other than EINTR (errno tells which).
bool writeAll(int fd, std::string_view data);

}  // namespace tessivane
