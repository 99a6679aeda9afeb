/*
 * Brackets calls with a thread-wide DPI switch: what entering returns must be handed to leaving,
 * on the same thread.
 */
#include "desktop/win32/dpi_context.h"

namespace desktop {

DPI_AWARENESS_CONTEXT enter_per_monitor_dpi() {
    return SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

void leave_per_monitor_dpi(DPI_AWARENESS_CONTEXT previous) {
    if (previous != nullptr) SetThreadDpiAwarenessContext(previous);
}

}  // namespace desktop
