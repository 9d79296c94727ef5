// One run of tessivane-served: the unit's serial link on a controller, with
// the web remote as its screen, from the start until told to end. It builds
// no panel and shows no box: the controller's messages are lines on `err`.
#pragma once

#include <functional>
#include <ostream>

#include "controller/app_settings.h"
#include "controller/traffic_log.h"
#include "platform/serial_port.h"
#include "web/web_remote_config.h"

namespace tessivane::served {

struct ServiceSetup {
    SerialPort& port;
    // Live for the controller's threads; the serial fields name the link.
    const AppSettings& settings;
    WebRemoteConfig web;
    TrafficLog* traffic = nullptr;  // hears of the unit and of each browser
    // The demo prints its whole link first: its secret is made for the run
    // and lives no longer, so nobody else could tell it.
    bool printLink = false;
};

// Serves until `waitForQuit` returns, then ends everything within a step,
// browsers connected or not. Once listening, writes one line on `out`:
// "tessivane-served: listening on ADDRESS:PORT". A port that does not open
// is a line on `err`, and the page is served all the same with a note
// saying why, until the port opens. Returns the exit status: 1 when the web
// remote cannot listen.
int runService(const ServiceSetup& setup, std::ostream& out, std::ostream& err,
               const std::function<void()>& waitForQuit);

}  // namespace tessivane::served
