// SPDX-License-Identifier: MIT
#include "screens/fBudget.h"

namespace pursekin {

fBudget::fBudget(Main&, QWidget* parent) : QWidget(parent)
{
    setObjectName("fBudget");
}

} // namespace pursekin
