// SPDX-License-Identifier: MIT
#include "screens/fGenericCat.h"

namespace pursekin {

fGenericCat::fGenericCat(Main&, QWidget* parent) : QWidget(parent)
{
    setObjectName("fGenericCat");
}

} // namespace pursekin
