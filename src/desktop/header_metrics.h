// Backend-side access to the published header metrics.
#pragma once

#include "desktop/desktop.h"

namespace desktop {
HeaderMetricsValues read_header_metrics();
}
