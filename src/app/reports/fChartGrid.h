// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QTableWidget;

namespace pursekin {

class Main;
class RecordSet;

/// The income-versus-expenses overview: a table of what each month earned, spent and saved, newest month first,
/// under a title naming the period covered.
class fChartGrid : public QWidget
{
    Q_OBJECT
public:
    explicit fChartGrid(Main& main, QWidget* parent = nullptr);

    /// Reads the monthly status again and refills the table and the title.
    void Graph_Cash_Flow();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutControls();

    Main& main_;
    QFrame* shape_;
    QLabel* title_;
    QTableWidget* fg_;
    std::shared_ptr<RecordSet> status_;
};

} // namespace pursekin
