// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>
#include <QFont>
#include <QSize>
#include <QString>

namespace pursekin {

/// The month selector ("2004 Overall", "2004 September", ...): a combo box sized as a standard one would be, as wide
/// as its widest entry. A standard box measures every entry, and thirty years of budgets are hundreds of entries
/// measured each time a screen opens; these entries are made of a few years and thirteen words, each measured
/// once.
class MonthYearBox : public QComboBox
{
public:
    explicit MonthYearBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    int widestEntry() const;

    mutable QSize hint_;
    // What the kept size was worked out for, besides the entries, whose every change forgets it.
    mutable QFont hintFont_;
    mutable QString hintPlaceholder_;
};

} // namespace pursekin
