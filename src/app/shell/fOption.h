// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace pursekin {

class Main;

/// Placeholder until the screen is built.
class fOption : public QWidget
{
    Q_OBJECT
public:
    explicit fOption(Main& main, QWidget* parent = nullptr);
};

} // namespace pursekin
