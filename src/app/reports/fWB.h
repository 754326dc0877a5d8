// SPDX-License-Identifier: MIT
#pragma once

#include "reports/WebView.h"

#include <memory>
#include <optional>

class QPrinter;
class QPushButton;
class QWebEngineView;

namespace pursekin {

class Workspace;

/// The web page view: one local HTML page (a report, the help or the version page) in an embedded browser with a
/// "Print" button under it. The pages are the program's own files, so scripts are off and nothing beyond the
/// local file is ever fetched or navigated to.
class fWB : public WebView
{
    Q_OBJECT
public:
    explicit fWB(Workspace& workspace, QWidget* parent = nullptr);
    ~fWB() override;

    void SetSource(const QString& path, const QString& caption) override;
    QWebEngineView* browser() const { return wb_; }
    void setPdfName(const QString& name) override { pdfName_ = name; }
    void focusPage() override;
    /// How the latest load of the page ended; nothing while it is still loading. Kept so that whoever waits for
    /// the page need not have been listening before it finished.
    std::optional<bool> loadResult() const { return loadResult_; }
    /// Asks where, then has the browser make a PDF of the page and writes it; pdfFinished tells when it is done.
    void savePdf();

signals:
    /// A "Save as PDF" has ended: true when the file was written.
    void pdfFinished(bool saved);

public:
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void printPage();
    void printDone(bool ok);

    Workspace& workspace_;
    QWebEngineView* wb_;
    QPushButton* cmdPrint_;
    QPushButton* cmdSavePdf_;
    QString pdfName_;
    std::optional<bool> loadResult_;
    std::unique_ptr<QPrinter> printer_; ///< alive until the browser has finished printing to it
};

} // namespace pursekin
