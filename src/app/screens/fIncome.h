// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace pursekin {

class Main;

/// Placeholder until the screen is built.
class fIncome : public QWidget
{
    Q_OBJECT
public:
    explicit fIncome(Main& main, QWidget* parent = nullptr);
};

} // namespace pursekin
