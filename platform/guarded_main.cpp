#include "platform/guarded_main.h"

#include <exception>
#include <string>

namespace tessivane {

namespace {

// A message from deep inside a library may hold line breaks; the report stays
// one line so that a log keeps it together.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

}  // namespace

int runGuarded(std::string_view program, const std::function<int()>& body, std::ostream& err) {
    std::string message;
    try {
        return body();
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "unexpected failure of unknown kind";
    }
    err << program << ": " << oneLine(message) << std::endl;
    return kExitFailure;
}

}  // namespace tessivane
