/*
 * The single table of links, created on first use.
 */
#include "ui/common/WindowLinks.h"

namespace WindowLinks {

Links& links() {
    static Links l;
    return l;
}

} // namespace WindowLinks
