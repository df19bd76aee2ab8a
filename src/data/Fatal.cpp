/*
 * Keeps one replaceable handler for fatal errors, and ends the process after calling it.
 */
#include "data/Fatal.h"

#include <cstdio>
#include <cstdlib>

namespace Fatal {
namespace {
Handler& handler() {
    static Handler h;
    return h;
}
} // namespace

void setHandler(Handler h) {
    handler() = std::move(h);
}

void fail(const QString& text) {
    if (handler()) handler()(text);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    // std::_Exit ends the process without static destructors or atexit handlers.
    std::_Exit(1);
}
} // namespace Fatal
