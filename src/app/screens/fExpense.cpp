// SPDX-License-Identifier: MIT
#include "screens/fExpense.h"

namespace pursekin {

fExpense::fExpense(Main&, QWidget* parent) : QWidget(parent)
{
    setObjectName("fExpense");
}

} // namespace pursekin
