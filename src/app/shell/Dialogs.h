// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>

#include <QString>

#include <optional>

class QPrinter;
class QWidget;

namespace pursekin {

/// Qt's colour, print and file dialogs, and the desktop's file manager, behind one seam, so tests can answer them.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    /// The colour chosen, or nothing when the dialog was cancelled.
    virtual std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent) = 0;
    /// Lets the user set up `printer`; false when cancelled.
    virtual bool setUpPrinter(QPrinter& printer, QWidget* parent) = 0;
    /// Shows the folder in the desktop's file manager; false when none could be started.
    virtual bool openFolder(const QString& folder, QWidget* parent) = 0;
    /// Where to save a PDF, offering `suggestedName`; nothing when the dialog was cancelled.
    virtual std::optional<QString> choosePdfFile(const QString& suggestedName, QWidget* parent) = 0;
    /// The statement file to import, or nothing when the dialog was cancelled.
    virtual std::optional<QString> chooseStatementFile(QWidget* parent) = 0;
    /// Where to export to, starting from `suggested`, or nothing when cancelled.
    virtual std::optional<QString> chooseExportFile(const QString& suggested, QWidget* parent) = 0;
    /// A folder to put a backup in (a USB stick, a synced folder), or nothing when cancelled.
    virtual std::optional<QString> chooseBackupFolder(QWidget* parent) = 0;
};

/// The real dialogs: QColorDialog, QPrintDialog, QFileDialog and the desktop's handler of folders.
class QtDialogs final : public Dialogs
{
public:
    std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent) override;
    bool setUpPrinter(QPrinter& printer, QWidget* parent) override;
    bool openFolder(const QString& folder, QWidget* parent) override;
    std::optional<QString> choosePdfFile(const QString& suggestedName, QWidget* parent) override;
    std::optional<QString> chooseStatementFile(QWidget* parent) override;
    std::optional<QString> chooseExportFile(const QString& suggested, QWidget* parent) override;
    std::optional<QString> chooseBackupFolder(QWidget* parent) override;
};

} // namespace pursekin
