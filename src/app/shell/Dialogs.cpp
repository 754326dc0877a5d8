// SPDX-License-Identifier: MIT
#include "shell/Dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QUrl>

namespace pursekin {

std::optional<QColor> QtDialogs::chooseColor(const QColor& initial, QWidget* parent)
{
    // QColorDialog returns an invalid colour when cancelled, and that becomes an empty result.
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid()) {
        return std::nullopt;
    }
    return c;
}

bool QtDialogs::setUpPrinter(QPrinter& printer, QWidget* parent)
{
    // The dialog writes the user's settings straight into `printer`; only whether it was accepted
    // is passed back.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::openFolder(const QString& folder, QWidget*)
{
    // The parent is not used. The desktop's URL handler opens the folder and reports whether it
    // could.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

std::optional<QString> QtDialogs::choosePdfFile(const QString& suggestedName, QWidget* parent)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested name is joined to the Documents folder, so the dialog opens there.
    // QDir::filePath leaves an absolute name unchanged.
    const QString path =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Save as PDF"), QDir(folder).filePath(suggestedName),
                                     QStringLiteral("PDF documents (*.pdf)"));
    // Qt's file dialogs return an empty string on cancel; each chooser here maps that to nothing.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

std::optional<QString> QtDialogs::chooseStatementFile(QWidget* parent)
{
    // The first filter, which covers every statement format, is the one the dialog selects at
    // first.
    const QString file = QFileDialog::getOpenFileName(
        parent, "Import Statement", QString(),
        "Bank statements (*.csv *.txt *.ofx *.qfx *.qif);;CSV files (*.csv *.txt);;OFX and QFX files (*.ofx *.qfx);;"
        "QIF files (*.qif);;All files (*)");
    if (file.isEmpty()) {
        return std::nullopt;
    }
    return file;
}

std::optional<QString> QtDialogs::chooseExportFile(const QString& suggested, QWidget* parent)
{
    const QString file = QFileDialog::getSaveFileName(parent, "Export", suggested, "CSV files (*.csv)");
    if (file.isEmpty()) {
        return std::nullopt;
    }
    return file;
}

std::optional<QString> QtDialogs::chooseBackupFolder(QWidget* parent)
{
    const QString folder = QFileDialog::getExistingDirectory(parent, "Back Up To Folder");
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return folder;
}

} // namespace pursekin
