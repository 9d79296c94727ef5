// The controller's messages to the user, word for word: tests and the command
// line compare against them.
#pragma once

namespace tessivane {

inline constexpr const char* kSomethingBadHappened =
    "Something bad happened, report this to the developer";
inline constexpr const char* kProblemCommunicating =
    "There was a problem communicating with the device!";
inline constexpr const char* kErrorSendingScreenRequest =
    "Error sending Screen Request to Eventide!";
inline constexpr const char* kUnexpectedScreenData =
    "Unexpected screen data, double-click the screen to retry";
inline constexpr const char* kUnexpectedDataError =
    "Unexpected data error, double-click the screen to retry";

}  // namespace tessivane
