// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace pursekin {

class Main;

/// Placeholder until the screen is built.
class fPrintable : public QWidget
{
    Q_OBJECT
public:
    explicit fPrintable(Main& main, QWidget* parent = nullptr);
};

} // namespace pursekin
