// SPDX-License-Identifier: MIT
#include "shell/Dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace pursekin {

std::optional<QColor> QtDialogs::chooseColor(const QColor& initial, QWidget* parent)
{
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid()) {
        return std::nullopt;
    }
    return c;
}

bool QtDialogs::setUpPrinter(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::openFolder(const QString& folder, QWidget*)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace pursekin
