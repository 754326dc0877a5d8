// SPDX-License-Identifier: MIT
#include "screens/ImportWidgets.h"

#include "shell/Ui.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace pursekin::importui {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    // The parent takes ownership of the button; the same holds for the combo and the label below.
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

QLabel* note(QWidget* parent, const char* name, const QString& accessibleName)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAccessibleName(accessibleName);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    return l;
}

QString spelledDate(Date d)
{
    static const char* const Months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    // `d.month()` must be 1 to 12 to index the table: month 3 picks "March". The day is not
    // zero-padded, so day 7 prints "7".
    return QString("%1 %2 %3").arg(d.day()).arg(Months[d.month() - 1]).arg(d.year());
}

QString joined(const std::vector<std::string>& texts)
{
    QStringList lines;
    for (const std::string& t : texts) {
        lines << qs(t);
    }
    // An empty vector gives an empty string. Lines are separated by '\n' with none after the last.
    return lines.join('\n');
}

} // namespace pursekin::importui
