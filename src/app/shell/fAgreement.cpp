// SPDX-License-Identifier: MIT
#include "shell/fAgreement.h"

namespace pursekin {

fAgreement::fAgreement(AppContext& app, QWidget* parent) : QDialog(parent), app_(app)
{
    setObjectName("fAgreement");
}

} // namespace pursekin
