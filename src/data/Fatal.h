#pragma once
// Programming errors that end the program at once (a code-table kind out of
// range). The application installs a handler that shows the message first;
// tests install one that throws so the ending can be observed.
#include <QString>
#include <functional>

namespace Fatal {
using Handler = std::function<void(const QString& text)>;
void setHandler(Handler h);
// Calls the handler, then ends the process if the handler returned.
[[noreturn]] void fail(const QString& text);
} // namespace Fatal
