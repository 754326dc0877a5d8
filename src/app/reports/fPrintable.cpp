// SPDX-License-Identifier: MIT
#include "reports/fPrintable.h"

#include "budget/AppContext.h"
#include "reports/PdfExport.h"
#include "reports/Reports.h"
#include "shell/Dialogs.h"
#include "shell/Ui.h"
#include "shell/Workspace.h"
#include "widgets/RtfReader.h"

#include <QFont>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <memory>

namespace pursekin {

namespace {

// Sizes are in twips and turned into pixels by twipsToPixels. EdgeTwips is the gap around the text
// view and between it and the buttons.
constexpr int EdgeTwips = 120;
constexpr int ButtonHeightTwips = 375;
constexpr int ButtonWidthTwips = 1215;
constexpr int SaveButtonWidthTwips = 1800;

// A warning with an empty caption and only an OK button.
void tell(AppContext& app, const std::string& text)
{
    app.prompt.show(text, "", PromptButtons::Ok, PromptIcon::Warning);
}

} // namespace

// The children are placed by hand in resizeEvent, with no layout. data_ is filled again on each
// Display.
fPrintable::fPrintable(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace), rtf_(new ReportTextView(this)),
      printable_(new QPushButton("Print", this)), savePdf_(new QPushButton(QStringLiteral("Save as PDF\u2026"), this)),
      data_(std::make_unique<ReportData>())
{
    setObjectName("fPrintable");
    setWindowTitle("Printable Report");
    rtf_->setObjectName("rtf");
    rtf_->setAccessibleName("Printable Report");
    rtf_->setReadOnly(true);
    printable_->setObjectName("Printable");
    connect(printable_, &QPushButton::clicked, this, &fPrintable::print);
    savePdf_->setObjectName("cmdSavePdf");
    connect(savePdf_, &QPushButton::clicked, this, &fPrintable::savePdf);

    const int edge = twipsToPixels(EdgeTwips);
    // The text view keeps at least 200 twips each way. Width is two edges plus 200; height is
    // three edges, one button height and 200.
    setMinimumSize(2 * edge + twipsToPixels(200), 3 * edge + twipsToPixels(ButtonHeightTwips) + twipsToPixels(200));
}

// Defined here, where ReportData is a complete type, because std::unique_ptr must see the full
// type to delete it.
fPrintable::~fPrintable() = default;

// Calls the free function of the same name, qualified so that it does not call itself. A failed
// read is reported here and gives false.
bool fPrintable::LoadReportData()
{
    std::string error;
    if (!pursekin::LoadReportData(workspace_.app(), *data_, error)) {
        tell(workspace_.app(), "The report data could not be read. " + error);
        return false;
    }
    return true;
}

void fPrintable::Display(const QString& title)
{
    // When the read fails, the window keeps its previous document and title.
    if (!LoadReportData()) {
        return;
    }
    title_ = title;
    // The document is built before the save is attempted, so it is shown even when the save fails.
    const std::string document = printableRtf(us(title), *data_);
    std::string error;
    if (!WritePrintableDocument(workspace_.app(), us(title), *data_, error)) {
        // The document is still shown and can be printed; only its copy beside the program is missing.
        tell(workspace_.app(), "The printable report could not be saved. " + error);
    }
    // Text the document gives no size (the title) takes RTF's own default of 12 points, as the table does.
    QFont base("Times New Roman");
    base.setPointSize(12);
    // Set before loadRtf so that the default applies to the text being loaded.
    rtf_->document()->setDefaultFont(base);
    loadRtf(*rtf_->document(), QByteArray::fromStdString(document));
}

void fPrintable::print()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!workspace_.dialogs().setUpPrinter(printer, this)) {
        return; // cancelled: nothing is printed
    }
    const QTextCursor cursor = rtf_->textCursor();
    // With a selection, only that part is printed. It is copied into a temporary document with the
    // same default font, so unsized text still prints at 12 points.
    if (cursor.hasSelection()) {
        QTextDocument selection;
        selection.setDefaultFont(rtf_->document()->defaultFont());
        QTextCursor(&selection).insertFragment(cursor.selection());
        selection.print(&printer);
    } else {
        rtf_->document()->print(&printer);
    }
    // The state is read after print returns; only the Error state is reported.
    if (printer.printerState() == QPrinter::Error) {
        tell(workspace_.app(), "The report could not be printed.");
    }
}

void fPrintable::savePdf()
{
    // "Budget for May 2005" is kept as "Budget May 2005.pdf".
    QString name = title_.isEmpty() ? windowTitle() : title_;
    // The \b boundaries remove only the whole word "for", so a title word such as "format" is left
    // intact.
    name.replace(QRegularExpression(QStringLiteral("\\bfor\\b")), QString());
    // The very call that prints, so the file has the printed page's layout.
    exportPdf(workspace_, this, pdfFileName(name), title_, [this](QPdfWriter& pdf) { rtf_->document()->print(&pdf); });
}

QSize fPrintable::sizeHint() const
{
    return {twipsToPixels(10800), twipsToPixels(8000)};
}

void fPrintable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int edge = twipsToPixels(EdgeTwips);
    const int buttonHeight = twipsToPixels(ButtonHeightTwips);
    const int buttonTop = height() - edge - buttonHeight;
    // std::max(0, …) keeps the width and height from going negative when the window is smaller
    // than its edges.
    rtf_->setGeometry(edge, edge, std::max(0, width() - 2 * edge), std::max(0, buttonTop - 2 * edge));
    printable_->setGeometry(edge, buttonTop, twipsToPixels(ButtonWidthTwips), buttonHeight);
    // right() + 1 is the first pixel after the Print button, so the gap is exactly one edge. The
    // width is the larger of 1800 twips and the button's size hint, so its text is never clipped.
    savePdf_->setGeometry(printable_->geometry().right() + 1 + edge, buttonTop,
                          std::max(twipsToPixels(SaveButtonWidthTwips), savePdf_->sizeHint().width()), buttonHeight);
}

} // namespace pursekin
