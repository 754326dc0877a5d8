// SPDX-License-Identifier: MIT
#include "reports/PdfExport.h"

#include "budget/AppContext.h"
#include "shell/Dialogs.h"
#include "shell/Ui.h"
#include "shell/Workspace.h"
#include "storage/FileOps.h"

#include <QBuffer>
#include <QLocale>
#include <QPdfWriter>

namespace pursekin {

// Letter is chosen only when the system locale reports the US imperial measurement system; every
// other system, the UK imperial one included, gets A4.
QPageSize localPageSize()
{
    return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                        : QPageSize::A4);
}

QString pdfFileName(const QString& title)
{
    // simplified() trims both ends and collapses each run of whitespace to one space, so "
    // Savings\treport " becomes "Savings report" before any character is replaced.
    QString name = title.simplified();
    for (QChar& c : name) {
        // Each character a file name cannot hold, and each control character below 0x20, becomes
        // "-", one for one; whitespace controls were already spaces after simplified().
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20) {
            c = '-';
        }
    }
    // An empty or all-blank title falls back to "Report.pdf"; a title made only of replaced
    // characters, such as "//", still gives "--.pdf".
    return (name.isEmpty() ? QStringLiteral("Report") : name) + QStringLiteral(".pdf");
}

std::optional<QString> askPdfTarget(Workspace& workspace, const QString& fileName, QWidget* parent)
{
    std::optional<QString> path = workspace.dialogs().choosePdfFile(fileName, parent);
    // An empty path from the dialog counts the same as a cancel.
    if (!path || path->isEmpty()) {
        return std::nullopt;
    }
    // The ending test ignores case, so "Summary.PDF" is kept as chosen while "Summary.txt" becomes
    // "Summary.txt.pdf".
    if (!path->endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        *path += QLatin1String(".pdf");
    }
    return path;
}

bool writePdf(Workspace& workspace, const QString& path, const QByteArray& bytes)
{
    AppContext& app = workspace.app();
    std::string error;
    // An empty buffer means `draw` produced nothing; no file is written and the user gets the same
    // warning as for a failed write.
    if (bytes.isEmpty()) {
        error = "Nothing was produced to write to " + us(path) + ".";
    } else if (writeFileAtomically(app.files, us(path), std::string_view(bytes.constData(), bytes.size()), error)) {
        return true;
    }
    // Both failure paths end here, with whatever text `error` was given appended to the fixed
    // sentence.
    app.prompt.show("The PDF could not be saved. " + error, "", PromptButtons::Ok, PromptIcon::Warning);
    return false;
}

void exportPdf(Workspace& workspace, QWidget* parent, const QString& fileName, const QString& title,
               const std::function<void(QPdfWriter&)>& draw)
{
    const std::optional<QString> target = askPdfTarget(workspace, fileName, parent);
    if (!target) {
        return;
    }
    QByteArray bytes;
    {
        // The whole document is made in memory, so a file is only ever written complete.
        QBuffer buffer(&bytes);
        // The writer and buffer live in this inner scope so both are gone before `bytes` is handed
        // to writePdf; `draw` must finish all its painting inside its call.
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(localPageSize());
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Pursekin"));
        draw(pdf);
    }
    writePdf(workspace, *target, bytes);
}

} // namespace pursekin
