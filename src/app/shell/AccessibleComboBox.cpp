// SPDX-License-Identifier: MIT
#include "shell/AccessibleComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace pursekin {

namespace {

// Gives each named QComboBox an accessibility interface of its own. installAccessibleComboBoxes
// registers namedComboBoxes once as a factory, and Qt asks it for each object that needs an
// interface. It returns an AccessibleComboBox only for a combo box with an accessible name, and
// that interface reports the name as Name and the shown or typed entry as Value. It also exposes
// the popup view and any line edit as children, and opens the popup for either of its actions.
QAccessibleInterface* namedComboBoxes(const QString& className, QObject* object)
{
    if (className != QLatin1String("QComboBox")) {
        return nullptr;
    }
    // Returning nullptr lets Qt use its next factory or its own interface.
    auto* box = qobject_cast<QComboBox*>(object);
    // A list box without a name keeps Qt's interface, which at least says its entry.
    return box && !box->accessibleName().isEmpty() ? new AccessibleComboBox(box) : nullptr;
}

} // namespace

AccessibleComboBox::AccessibleComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

QComboBox* AccessibleComboBox::box() const
{
    return static_cast<QComboBox*>(widget());
}

QString AccessibleComboBox::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return box()->accessibleName();
    case QAccessible::Value:
        // An editable box reports the text typed, which need not match any item.
        return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State AccessibleComboBox::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    // Expanded follows the popup view being shown, so it changes as the list opens and closes.
    state.expanded = box()->view() && box()->view()->isVisible();
    state.editable = box()->isEditable();
    return state;
}

QList<QObject*> AccessibleComboBox::parts() const
{
    // The list of entries, and the text box of a list that takes typing.
    QList<QObject*> parts;
    // The parts are gathered again on every call, so the children follow the box becoming editable
    // or not; the view, when present, comes first.
    if (box()->view()) {
        parts << box()->view();
    }
    if (box()->isEditable() && box()->lineEdit()) {
        parts << box()->lineEdit();
    }
    return parts;
}

int AccessibleComboBox::childCount() const
{
    return static_cast<int>(parts().size());
}

QAccessibleInterface* AccessibleComboBox::child(int index) const
{
    const QList<QObject*> all = parts();
    // An index outside the current parts gives nullptr rather than an out-of-range access.
    return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all.at(index)) : nullptr;
}

int AccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const
{
    // indexOf gives -1 for an object that is not one of the parts.
    return child ? static_cast<int>(parts().indexOf(child->object())) : -1;
}

QStringList AccessibleComboBox::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void AccessibleComboBox::doAction(const QString& actionName)
{
    if (actionName == showMenuAction() || actionName == pressAction()) {
        box()->showPopup();
    }
}

void installAccessibleComboBoxes()
{
    // A function-local static is initialised once, so calling this again never installs the
    // factory a second time.
    static const bool installed = [] {
        QAccessible::installFactory(&namedComboBoxes);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace pursekin
