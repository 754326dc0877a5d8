// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace pursekin {

class Main;

/// Placeholder until the screen is built.
class fChartGrid : public QWidget
{
    Q_OBJECT
public:
    explicit fChartGrid(Main& main, QWidget* parent = nullptr);
    void Graph_Cash_Flow();
};

} // namespace pursekin
