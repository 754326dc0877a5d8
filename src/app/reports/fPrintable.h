// SPDX-License-Identifier: MIT
#pragma once

#include "reports/ReportTextView.h"

#include <QWidget>

#include <memory>

class QPushButton;

namespace pursekin {

class Workspace;
struct ReportData;

/// The printable report: the rows of the report data file as an RTF document with a centred title and a bordered
/// table, shown in a rich-text view with a "Print" button.
class fPrintable : public QWidget
{
    Q_OBJECT
public:
    explicit fPrintable(Workspace& workspace, QWidget* parent = nullptr);
    ~fPrintable() override;

    /// Reads the report data file again, then builds, saves and shows the document under `title`. Reading again
    /// each time means an open window always shows the budget just clicked.
    void Display(const QString& title);

    ReportTextView* textView() const { return rtf_; }
    /// Asks where, then writes the document as a PDF laid out as the printed page is.
    void savePdf();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool LoadReportData();
    void print();

    Workspace& workspace_;
    ReportTextView* rtf_;
    QPushButton* printable_;
    QPushButton* savePdf_;
    QString title_;
    std::unique_ptr<ReportData> data_;
};

} // namespace pursekin
