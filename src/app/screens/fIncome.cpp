// SPDX-License-Identifier: MIT
#include "screens/fIncome.h"

namespace pursekin {

fIncome::fIncome(Main&, QWidget* parent) : QWidget(parent)
{
    setObjectName("fIncome");
}

} // namespace pursekin
