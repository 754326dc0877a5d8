// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

namespace pursekin {

class AppContext;

/// The end-user agreement, asked for modally at start until accepted. Either button records the answer in the
/// settings file; closing the window any other way records nothing and counts as not accepted.
class fAgreement : public QDialog
{
    Q_OBJECT
public:
    explicit fAgreement(AppContext& app, QWidget* parent = nullptr);

private:
    void answer(bool agreed);

    AppContext& app_;
    QTextEdit* rtbEULA_;
    QPushButton* command1_;
    QPushButton* command2_;
};

} // namespace pursekin
