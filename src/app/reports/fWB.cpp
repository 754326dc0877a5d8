// SPDX-License-Identifier: MIT
#include "reports/fWB.h"

#include "budget/AppContext.h"
#include "reports/PdfExport.h"
#include "shell/Dialogs.h"
#include "shell/Ui.h"
#include "shell/Workspace.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace pursekin {

namespace {

// Runs as the module is loaded (or, where the view is linked in, at start-up): the program makes its views here.
const bool registered =
    (WebView::setFactory([](Workspace& workspace) -> WebView* { return new fWB(workspace); }), true);

// Sizes in twips, turned into pixels by twipsToPixels. MarginTwips is the gap around the browser
// and beside the buttons.
constexpr int MarginTwips = 120;
constexpr int ButtonHeightTwips = 375;
constexpr int ButtonWidthTwips = 1215;
constexpr int SaveButtonWidthTwips = 1800;

/// Follows links between local files only: a page of the program never leads the browser to the network.
class LocalPage final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Every navigation passes here: SetSource's own load, clicked links and redirects. Only local
    // files, data: and about: URLs are allowed; any other scheme is refused and the page stays as
    // it was.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        return url.isLocalFile() || url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("about");
    }
    // Returning null refuses every request for a new window, so a link meant to open elsewhere
    // does nothing.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

} // namespace

fWB::fWB(Workspace& workspace, QWidget* parent)
    : WebView(parent), workspace_(workspace), wb_(new QWebEngineView(this)), cmdPrint_(new QPushButton("Print", this)),
      cmdSavePdf_(new QPushButton(QStringLiteral("Save as PDF\u2026"), this))
{
    setObjectName("fWB");
    setWindowTitle("Form1");
    wb_->setObjectName("wb");
    wb_->setAccessibleName("Page");
    // The page is parented to wb_ and so deleted with the view. Its settings are set before
    // setPage, so the first load already runs under them.
    auto* page = new LocalPage(wb_);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    wb_->setPage(page);
    wb_->setContextMenuPolicy(Qt::NoContextMenu);

    cmdPrint_->setObjectName("cmdPrint");
    connect(cmdPrint_, &QPushButton::clicked, this, &fWB::printPage);
    connect(wb_, &QWebEngineView::printFinished, this, &fWB::printDone);
    // Cleared at each start and set at each finish, so loadResult_ describes only the latest load;
    // a new load makes it empty again until it ends.
    connect(wb_, &QWebEngineView::loadStarted, this, [this] { loadResult_.reset(); });
    connect(wb_, &QWebEngineView::loadFinished, this, [this](bool ok) { loadResult_ = ok; });
    cmdSavePdf_->setObjectName("cmdSavePdf");
    connect(cmdSavePdf_, &QPushButton::clicked, this, &fWB::savePdf);

    // The browser needs a few twips and the button its height; smaller windows are held at that size.
    const int margin = twipsToPixels(MarginTwips);
    // Two margins plus 5 twips wide, and two margins plus one button height tall.
    setMinimumSize(2 * margin + twipsToPixels(5), 2 * margin + twipsToPixels(ButtonHeightTwips));
}

fWB::~fWB() = default;

void fWB::focusPage()
{
    wb_->setFocus();
}

void fWB::SetSource(const QString& path, const QString& caption)
{
    setWindowTitle(caption);
    // An absolute path becomes a file URL. Anything else is parsed as a URL as it stands, so the
    // existence check below covers only file URLs.
    const QUrl url = QFileInfo(path).isAbsolute() ? QUrl::fromLocalFile(path) : QUrl(path);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        // Escaped so that a path containing < or & is shown as text, not read as markup.
        const QString shown = url.toLocalFile().toHtmlEscaped();
        wb_->setHtml(QStringLiteral("<html><body><p>The page %1 could not be found.</p></body></html>").arg(shown));
        return;
    }
    wb_->setUrl(url);
}

QSize fWB::sizeHint() const
{
    return {twipsToPixels(9600), twipsToPixels(7200)};
}

void fWB::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int margin = twipsToPixels(MarginTwips);
    const int buttonHeight = twipsToPixels(ButtonHeightTwips);
    const int browserWidth = std::max(0, width() - 2 * margin);
    // The height leaves room for two margins and the button; it is kept at zero or more when the
    // window is very small.
    const int browserHeight = std::max(0, height() - 2 * margin - buttonHeight);
    wb_->setGeometry(margin, margin, browserWidth, browserHeight);
    // Half a margin between the browser and the button, half a margin under the button.
    cmdPrint_->setGeometry(margin, margin * 3 / 2 + browserHeight, twipsToPixels(ButtonWidthTwips), buttonHeight);
    // One margin to the right of the Print button and on the same top. The width is at least 1800
    // twips or the button's size hint.
    cmdSavePdf_->setGeometry(cmdPrint_->geometry().right() + 1 + margin, cmdPrint_->y(),
                             std::max(twipsToPixels(SaveButtonWidthTwips), cmdSavePdf_->sizeHint().width()),
                             buttonHeight);
}

void fWB::printPage()
{
    // printer_ is set from the start of a print until printFinished arrives, so a second request
    // in that time is ignored.
    if (printer_) {
        return; // the browser is still printing the previous request
    }
    // The printer is moved into printer_ only after the dialog is accepted. A cancelled dialog
    // leaves printer_ empty and printing still available.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!workspace_.dialogs().setUpPrinter(*printer, this)) {
        return;
    }
    printer_ = std::move(printer);
    cmdPrint_->setEnabled(false);
    wb_->print(printer_.get());
}

void fWB::printDone(bool ok)
{
    // The browser has finished with the printer, so it can be released; the button comes back for
    // the next print.
    printer_.reset();
    cmdPrint_->setEnabled(true);
    if (!ok) {
        workspace_.app().prompt.show("The page could not be printed.", "", PromptButtons::Ok, PromptIcon::Warning);
    }
}

void fWB::savePdf()
{
    const std::optional<QString> target =
        askPdfTarget(workspace_, pdfFileName(pdfName_.isEmpty() ? windowTitle() : pdfName_), this);
    if (!target) {
        // A cancelled file choice also emits pdfFinished(false), so whoever waits always gets
        // exactly one signal.
        emit pdfFinished(false);
        return;
    }
    cmdSavePdf_->setEnabled(false);
    // The PDF page is portrait with 15 mm margins on every side. The button stays disabled until
    // the answer arrives.
    const QPageLayout layout(localPageSize(), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                             QPageLayout::Millimeter);
    // The browser makes the PDF in memory and answers later; the window may be closed by then.
    QPointer<fWB> self(this);
    wb_->page()->printToPdf(
        [self, path = *target](const QByteArray& bytes) {
            if (!self) {
                return;
            }
            self->cmdSavePdf_->setEnabled(true);
            // The button is re-enabled first; the signal carries true only when writePdf stored
            // the bytes.
            emit self->pdfFinished(writePdf(self->workspace_, path, bytes));
        },
        layout);
}

} // namespace pursekin
