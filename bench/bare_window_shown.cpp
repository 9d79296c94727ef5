// The bare Qt window, shown until it is ended and reporting nothing: the
// tools that watch from outside the process measure it exactly as they
// measure tessivane-remote, which reports nothing either.
#include <QApplication>

#include "bench/bare_window.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tessivane::bench::BareWindow window;
    window.show();
    return QApplication::exec();
}
