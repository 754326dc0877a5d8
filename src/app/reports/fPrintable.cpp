// SPDX-License-Identifier: MIT
#include "reports/fPrintable.h"

namespace pursekin {

fPrintable::fPrintable(Main&, QWidget* parent) : QWidget(parent)
{
    setObjectName("fPrintable");
}

} // namespace pursekin
