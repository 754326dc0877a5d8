// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace pursekin {

class AppContext;

/// The month picker of the allocation report: a modal window listing every budgeted year and month, opened on the
/// current month. "Select" puts the chosen period into ReportMonth and ReportYear; "Cancel" or closing the window
/// leaves both at -1.
class fMonthYear : public QDialog
{
    Q_OBJECT
public:
    explicit fMonthYear(AppContext& app, QWidget* parent = nullptr);

private:
    void select();

    AppContext& app_;
    QComboBox* cMonthYear_;
    QPushButton* command1_;
    QPushButton* command2_;
    std::vector<std::string> entries_;
};

} // namespace pursekin
