// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QString>

#include <functional>
#include <optional>

class QPdfWriter;
class QWidget;

namespace pursekin {

class Workspace;

/// The paper of the user's locale: Letter where the measures are American, A4 everywhere else.
QPageSize localPageSize();

/// A file name for a report's PDF: the title with the characters a file name cannot hold replaced by "-", and
/// ".pdf" ("Savings report 2005.pdf").
QString pdfFileName(const QString& title);

/// Asks where to save the PDF, suggesting `fileName`; nothing when the user cancels. A chosen name without the
/// ".pdf" ending gets it.
std::optional<QString> askPdfTarget(Workspace& workspace, const QString& fileName, QWidget* parent);

/// Writes the PDF's bytes to `path` (safely, through a temporary file); a failure is told to the user, naming the
/// file and the reason. True when written.
bool writePdf(Workspace& workspace, const QString& path, const QByteArray& bytes);

/// What every report's "Save as PDF" does: asks where (askPdfTarget), lets `draw` fill a PDF writer already set to
/// the locale's paper, `title` and Pursekin as its creator, and writes the result (writePdf). Nothing when the user
/// cancels.
void exportPdf(Workspace& workspace, QWidget* parent, const QString& fileName, const QString& title,
               const std::function<void(QPdfWriter&)>& draw);

} // namespace pursekin
