// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

namespace pursekin {

class AppContext;

/// The end-user agreement, asked for modally at start until accepted.
class fAgreement : public QDialog
{
    Q_OBJECT
public:
    explicit fAgreement(AppContext& app, QWidget* parent = nullptr);

private:
    AppContext& app_;
};

} // namespace pursekin
