// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace pursekin {

/// What a screen reader hears of a list box that has a name of its own: the name ("Month shown") and, as its
/// value, the entry shown ("2004 July"). Qt's own interface gives the entry as the name on Linux, so that the
/// user hears the value but never what it is for.
class AccessibleComboBox : public QAccessibleWidget
{
public:
    explicit AccessibleComboBox(QComboBox* box);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* box() const;
    QList<QObject*> parts() const;
};

/// Makes every named list box of the program speak through AccessibleComboBox; once is enough.
void installAccessibleComboBoxes();

} // namespace pursekin
