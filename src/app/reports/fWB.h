// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace pursekin {

class Main;

/// Placeholder until the screen is built.
class fWB : public QWidget
{
    Q_OBJECT
public:
    explicit fWB(Main& main, QWidget* parent = nullptr);
    void SetSource(const QString& path, const QString& caption);
};

} // namespace pursekin
