// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace pursekin {

class Main;

/// Placeholder until the screen is built.
class fGenericCat : public QWidget
{
    Q_OBJECT
public:
    explicit fGenericCat(Main& main, QWidget* parent = nullptr);
};

} // namespace pursekin
