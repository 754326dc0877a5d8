// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

#include <QString>

#include <optional>

class QPrinter;
class QWidget;

namespace pursekin {

/// Qt's colour, print and file dialogs behind one seam, so tests can answer them.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    /// The colour chosen, or nothing when the dialog was cancelled.
    virtual std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent) = 0;
    /// Lets the user set up `printer`; false when cancelled.
    virtual bool setUpPrinter(QPrinter& printer, QWidget* parent) = 0;
    /// The statement file to import, or nothing when the dialog was cancelled.
    virtual std::optional<QString> chooseStatementFile(QWidget* parent) = 0;
    /// Where to export to, starting from `suggested`, or nothing when cancelled.
    virtual std::optional<QString> chooseExportFile(const QString& suggested, QWidget* parent) = 0;
};

/// The real dialogs: QColorDialog, QPrintDialog and QFileDialog.
class QtDialogs final : public Dialogs
{
public:
    std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent) override;
    bool setUpPrinter(QPrinter& printer, QWidget* parent) override;
    std::optional<QString> chooseStatementFile(QWidget* parent) override;
    std::optional<QString> chooseExportFile(const QString& suggested, QWidget* parent) override;
};

} // namespace pursekin
