// SPDX-License-Identifier: MIT
#include "shell/fOption.h"

namespace pursekin {

fOption::fOption(Main&, QWidget* parent) : QWidget(parent)
{
    setObjectName("fOption");
}

} // namespace pursekin
