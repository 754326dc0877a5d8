// SPDX-License-Identifier: MIT
#include "reports/fWB.h"

namespace pursekin {

fWB::fWB(Main&, QWidget* parent) : QWidget(parent)
{
    setObjectName("fWB");
}

void fWB::SetSource(const QString&, const QString&) {}
} // namespace pursekin
