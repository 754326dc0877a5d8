// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QComboBox;
class QSpinBox;

namespace pursekin {

class Workspace;

/// File > "Export…": one table, or all four (one file each), for a month, a year or all time, to CSV.
class fExport : public QDialog
{
    Q_OBJECT
public:
    fExport(Workspace& workspace, QWidget* parent);
    /// The "Export" button: asks where, writes the file(s), tells the user. True when written.
    bool exportNow();

private:
    Workspace& workspace_;
    QComboBox* table_;
    QComboBox* period_;
    QSpinBox* year_;
    QSpinBox* month_;
};

} // namespace pursekin
