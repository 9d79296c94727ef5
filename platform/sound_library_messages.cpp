/*
 * Installs callbacks in ALSA and JACK that turn each library message into one prefixed line for
 * the debug trace.
 */
#include "platform/sound_library_messages.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/debug_trace.h"

namespace tessivane {

namespace {

void traceAlsaMessage(const char* file, int line, const char* function, int error,
                      const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // Cuts the text at 511 characters and always ends it with a null.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::string message = std::string("ALSA: ") + (function ? function : "?") + ": " + text;
    // Zero means the message carries no error code, so no error text is added.
    if (error != 0) {
        message += std::string(": ") + snd_strerror(error);
    }
    (void)file;
    (void)line;
    debugTrace(message);
}

void traceJackMessage(const char* text) {
    debugTrace(std::string("JACK: ") + (text ? text : ""));
}

}  // namespace

void sendSoundLibraryMessagesToTrace() {
    static std::once_flag once;
    // Threads calling at the same time wait here until the handlers are installed.
    std::call_once(once, [] {
        snd_lib_error_set_handler(traceAlsaMessage);
        jack_set_error_function(traceJackMessage);
        jack_set_info_function(traceJackMessage);
    });
}

}  // namespace tessivane
