// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace pursekin {

/// The program's icon, the same drawing the desktop menu shows, rendered at the usual window icon sizes.
QIcon pursekinIcon();

} // namespace pursekin
