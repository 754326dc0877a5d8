// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#ifndef Q_MOC_RUN
#include "change/ChangeSubscription.h"
#endif

#include <memory>

class QFrame;
class QLabel;
class QPainter;
class QPdfWriter;
class QPushButton;
class QTableWidget;

namespace pursekin {

class CashFlowChart;
class Workspace;
class RecordSet;

/// The income-versus-expenses overview: a table of what each month earned, spent and saved, newest month first,
/// under a title naming the period covered, with a chart of the same months beside or above it (as the window's
/// shape suits) and "Save as PDF…" to keep both.
class fChartGrid : public QWidget
{
    Q_OBJECT
public:
    explicit fChartGrid(Workspace& workspace, QWidget* parent = nullptr);

    /// Reads the monthly status again and refills the table and the title.
    void Graph_Cash_Flow();

    QSize sizeHint() const override;

    CashFlowChart* chart() const { return chart_; }
    /// Asks where, then writes the title, the chart and the table on pages of the locale's paper size.
    void savePdf();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutControls();
    void drawPdf(QPainter& painter, QPdfWriter& pdf) const;

    Workspace& workspace_;
    QFrame* shape_;
    QLabel* title_;
    QTableWidget* fg_;
    CashFlowChart* chart_;
    QPushButton* savePdf_;
    std::shared_ptr<RecordSet> status_;
    ChangeSubscription changes_;
};

} // namespace pursekin
