// SPDX-License-Identifier: MIT
#include "screens/MonthYearBox.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

namespace pursekin {

MonthYearBox::MonthYearBox(QWidget* parent) : QComboBox(parent)
{
    const auto forget = [this] { hint_ = QSize(); };
    QAbstractItemModel* entries = model();
    connect(entries, &QAbstractItemModel::rowsInserted, this, forget);
    connect(entries, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(entries, &QAbstractItemModel::dataChanged, this, forget);
    connect(entries, &QAbstractItemModel::modelReset, this, forget);
    connect(entries, &QAbstractItemModel::layoutChanged, this, forget);
}

int MonthYearBox::widestEntry() const
{
    // An entry is a head (the year) and the rest from its first blank, and no narrower than the two side by side,
    // each as wide as its advance or its ink, whichever is wider (years of equal advance place their first digit
    // differently; a last letter may reach past its advance). So each year is measured once and each rest once,
    // with the widest head it comes with: a pixel or two more than measuring the entries whole, never less. An
    // entry without a blank is measured whole.
    const QFontMetrics metrics = fontMetrics();
    const auto extent = [&metrics](const QString& text) {
        return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
    };
    QHash<QString, int> headWidths;
    QHash<QString, int> widestHeadOf;
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        const QString text = itemText(i);
        const qsizetype blank = text.indexOf(u' ');
        if (blank < 0) {
            widest = std::max(widest, metrics.boundingRect(text).width());
            continue;
        }
        const QString head = text.left(blank);
        auto width = headWidths.constFind(head);
        if (width == headWidths.cend()) {
            width = headWidths.insert(head, extent(head));
        }
        int& restHead = widestHeadOf[text.mid(blank)];
        restHead = std::max(restHead, *width);
    }
    for (auto entry = widestHeadOf.cbegin(); entry != widestHeadOf.cend(); ++entry) {
        widest = std::max(widest, entry.value() + extent(entry.key()));
    }
    return widest;
}

QSize MonthYearBox::sizeHint() const
{
    if (hint_.isValid() && hintFont_ == font() && hintPlaceholder_ == placeholderText()) {
        return hint_;
    }
    // As the standard box works its size out for entries without icons.
    const QFontMetrics metrics = fontMetrics();
    QSize size(count() == 0 ? 7 * metrics.horizontalAdvance(u'x') : widestEntry(), 0);
    if (!placeholderText().isEmpty()) {
        size.setWidth(std::max(size.width(), metrics.boundingRect(placeholderText()).width()));
    }
    size.setHeight(std::max(static_cast<int>(std::ceil(QFontMetricsF(metrics).height())), 14) + 2);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    hint_ = style()->sizeFromContents(QStyle::CT_ComboBox, &option, size, this);
    hintFont_ = font();
    hintPlaceholder_ = placeholderText();
    return hint_;
}

QSize MonthYearBox::minimumSizeHint() const
{
    return sizeHint();
}

void MonthYearBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        hint_ = QSize();
    }
    QComboBox::changeEvent(event);
}

} // namespace pursekin
