// SPDX-License-Identifier: MIT
#include "screens/fRecurring.h"

#include "budget/AppContext.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "change/ChangePath.h"
#include "common/Schedule.h"
#include "screens/TransactionChecks.h"
#include "shell/FaultBoundary.h"
#include "shell/Ui.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <string>

namespace pursekin {

namespace {

// IdRole on column 0 holds the item's id. SortRole holds a numeric key for columns whose text
// would sort wrongly.
constexpr int IdRole = Qt::UserRole;
constexpr int SortRole = Qt::UserRole + 1;

// The order matches the header labels and the entries of sortBy_, so a sortBy_ index can be used
// directly as a column index and the reverse.
enum Column
{
    ColNext,
    ColDescription,
    ColCategory,
    ColAmount,
    ColRepeats,
    ColEnds,
    ColumnCount
};

/// Dates and amounts sort as what they are, not as their texts.
class ItemRow final : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // When both rows carry a SortRole value in the sorted column, the numbers are compared. For
    // example, 9.00 and 10.00 compare as raw amounts, while as text "10.00" would come first. Any
    // other column falls back to comparing text.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant mine = data(column, SortRole);
        const QVariant theirs = other.data(column, SortRole);
        if (mine.isValid() && theirs.isValid()) {
            return mine.toLongLong() < theirs.toLongLong();
        }
        return QTreeWidgetItem::operator<(other);
    }
};

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

QString ordinal(int day)
{
    // Tens digit 1 always gives "th": 12 → "12th", 22 → "22nd", 13 → "13th", 23 → "23rd".
    const int tens = day % 100 / 10;
    const int ones = day % 10;
    const char* suffix = tens == 1 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
    return QString::number(day) + suffix;
}

QString repeatsText(const Schedule& s)
{
    const QString unit = q(std::string(unitName(s.unit)));
    // With every == 1, the unit name loses its last character and is lowercased, so a name "Weeks"
    // becomes "Every week". Otherwise the name is kept whole: every 3 gives "Every 3 weeks".
    QString text = s.every == 1 ? "Every " + unit.left(unit.size() - 1).toLower()
                                : "Every " + QString::number(s.every) + " " + unit.toLower();
    if (s.unit == RepeatUnit::Months || s.unit == RepeatUnit::Years) {
        // Day 0 means the first date's day, matching the spin box's special text; 0 with a first
        // date on the 15th shows "on the 15th".
        text += " on the " + ordinal(s.day > 0 ? s.day : static_cast<int>(s.first.day()));
    }
    return text;
}

QString endsText(const Schedule& s)
{
    QString text;
    // Both limits can show together, as in "On 12/31/2025, after 5 times"; with neither, the text
    // is "Never".
    if (s.last) {
        text = "On " + q(s.last->format());
    }
    if (s.times > 0) {
        text += (text.isEmpty() ? "" : ", ") + QString("after ") + QString::number(s.times) + " times";
    }
    return text.isEmpty() ? QString("Never") : text;
}

QSpinBox* spinBox(const char* name, const QString& spoken, int low, int high)
{
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setAccessibleName(spoken);
    box->setRange(low, high);
    return box;
}

} // namespace

fRecurring::fRecurring(AppContext& app, QWidget* parent)
    : QWidget(parent), app_(app), list_(new QTreeWidget),
      sortBy_(namedList("cboSortBy", "Sort the items by",
                        {"Next Date", "Description", "Category", "Amount", "Repeats", "Ends"})),
      kind_(namedList("cboKind", "Expense or income", {"Expense", "Income"})),
      category_(namedList("cboCategory", "Category of the expense", {})),
      description_(namedBox("txtDescription", "Description")), amount_(namedBox("txtAmount", "Amount")),
      every_(spinBox("spnEvery", "Repeat every", 1, 999)),
      unit_(namedList("cboUnit", "Days, weeks, months or years", {"Days", "Weeks", "Months", "Years"})),
      day_(spinBox("spnDay", "Day of the month", 0, 31)), first_(namedBox("txtFirstDate", "First date")),
      last_(namedBox("txtLastDate", "Last date, empty for none")),
      times_(spinBox("spnTimes", "Number of times, 0 for no count", 0, 9999)), add_(new QPushButton("&Add")),
      save_(new QPushButton("&Save Changes")), delete_(new QPushButton("De&lete"))
{
    setObjectName("fRecurring");
    setWindowTitle("Recurring");
    list_->setObjectName("lstRecurring");
    list_->setAccessibleName("Recurring expenses and income");
    list_->setColumnCount(ColumnCount);
    list_->setHeaderLabels({"Next Date", "Description", "Category", "Amount", "Repeats", "Ends"});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setUniformRowHeights(true);
    list_->setSortingEnabled(true);
    list_->sortByColumn(ColNext, Qt::AscendingOrder);
    list_->installEventFilter(this);
    day_->setSpecialValueText("The first date's day");
    times_->setSpecialValueText("No count");
    category_->setToolTip("The budget category the expense is charged to");
    description_->setToolTip("Description of the expense or income");
    // As many characters as the table's format file gives the description.
    if (const std::size_t size = app_.gRecurring ? textFieldSize(app_.gRecurring->table(), "RecDesc") : 0;
        size > 0 && size < 32767) {
        description_->setMaxLength(static_cast<int>(size));
    }
    amount_->setToolTip("Cash amount of each occurrence");
    first_->setToolTip("Date of the first occurrence (MM/DD/YYYY)");
    last_->setToolTip("Date after which it no longer falls; empty for none");
    day_->setToolTip("For months and years: the day of the month it falls on; the last day in shorter months");
    add_->setObjectName("cmdAddRecurring");
    add_->setAccessibleName("Add the item in the form");
    save_->setObjectName("cmdSaveRecurring");
    save_->setAccessibleName("Save the form over the chosen item");
    delete_->setObjectName("cmdDeleteRecurring");
    delete_->setAccessibleName("Delete the chosen item");
    connect(add_, &QPushButton::clicked, this, [this] { addItem(); });
    connect(save_, &QPushButton::clicked, this, [this] { saveChosen(); });
    connect(delete_, &QPushButton::clicked, this, &fRecurring::deleteChosen);
    connect(kind_, &QComboBox::currentIndexChanged, this, &fRecurring::kindChanged);
    // The combo and the header are kept in step both ways. The QSignalBlocker stops the combo's
    // change from sorting the list a second time.
    connect(sortBy_, &QComboBox::currentIndexChanged, this,
            [this](int column) { list_->sortByColumn(column, Qt::AscendingOrder); });
    connect(list_->header(), &QHeaderView::sortIndicatorChanged, this, [this](int column) {
        const QSignalBlocker quiet(sortBy_);
        sortBy_->setCurrentIndex(column);
    });
    // Save and Delete are enabled only while a row is chosen. Choosing a row loads its item from
    // the table into the form.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        save_->setEnabled(item != nullptr);
        delete_->setEnabled(item != nullptr);
        if (!item) {
            return;
        }
        cRecurring& items = *app_.gRecurring;
        if (items.Load(item->data(0, IdRole).toInt())) {
            showItem(items.Item());
        }
    });

    auto* sortRow = new QHBoxLayout;
    auto* sortLabel = new QLabel("S&ort by:");
    sortLabel->setBuddy(sortBy_);
    sortRow->addWidget(sortLabel);
    sortRow->addWidget(sortBy_);
    sortRow->addStretch();
    auto* form = new QFormLayout;
    const auto row = [form](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row("&Kind:", kind_);
    row("&Category:", category_);
    row("&Description:", description_);
    row("A&mount:", amount_);
    auto* repeat = new QHBoxLayout;
    repeat->addWidget(every_);
    repeat->addWidget(unit_);
    auto* repeatLabel = new QLabel("&Every:");
    repeatLabel->setBuddy(every_);
    form->addRow(repeatLabel, repeat);
    row("On the da&y:", day_);
    row("&First date:", first_);
    row("Las&t date:", last_);
    row("&Number of times:", times_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add_);
    buttons->addWidget(save_);
    buttons->addWidget(delete_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sortRow);
    layout->addWidget(list_, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFocusProxy(list_);

    // unit_ entries are in the same order as RepeatUnit; this cast, showItem and formItem all
    // depend on that.
    unit_->setCurrentIndex(static_cast<int>(RepeatUnit::Months));
    first_->setText(q(app_.today().format()));
    fillCategories();
    // At once: an item added here is chosen in the list as soon as its save returns.
    changes_ = ChangeSubscription(*app_.changes, [this] { fill(); });
    fill();
}

void fRecurring::fillCategories()
{
    // The previous choice is kept by its text. findText returns -1 when that text is gone, and
    // std::max turns it into the first entry.
    const QString chosen = category_->currentText();
    category_->clear();
    QStringList names;
    for (const auto& [id, description] : app_.gCategory->DescriptionsById()) {
        names << q(description);
    }
    names.sort(Qt::CaseInsensitive);
    category_->addItems(names);
    category_->setCurrentIndex(std::max(0, category_->findText(chosen)));
}

void fRecurring::fill()
{
    AppContext& app = app_;
    // The chosen id is remembered so the same item can be chosen again after the clear. Sorting is
    // turned off while rows are inserted and back on afterwards, which sorts once by the current
    // indicator.
    const QTreeWidgetItem* chosen = list_->currentItem();
    const int chosenId = chosen ? chosen->data(0, IdRole).toInt() : 0;
    list_->setSortingEnabled(false);
    list_->clear();
    std::vector<RecurringItem> items;
    runGuarded(app.prompt, [&] { items = app.gRecurring->Items(); });
    const auto descriptions = app.gCategory->DescriptionsById();
    QTreeWidgetItem* current = nullptr;
    for (const RecurringItem& item : items) {
        // The search starts the day after the last posting, or at the first date if nothing was
        // posted. No date means "Ended", and its key of INT_MAX sorts ended items last in
        // ascending order.
        const std::optional<Date> next =
            item.schedule.onOrAfter(item.lastPosted ? item.lastPosted->addDays(1) : item.schedule.first);
        auto* row = new ItemRow(
            list_, QStringList{next ? q(next->format()) : QString("Ended"), q(item.description),
                               item.expense ? q(describeCategory(descriptions, item.catId)) : QString("Income"),
                               q(item.amount.format(2)), repeatsText(item.schedule), endsText(item.schedule)});
        row->setData(0, IdRole, item.id);
        row->setData(ColNext, SortRole, next ? next->serial() : std::numeric_limits<int>::max());
        row->setData(ColAmount, SortRole, static_cast<qlonglong>(item.amount.raw()));
        row->setTextAlignment(ColAmount, Qt::AlignRight | Qt::AlignVCenter);
        if (item.id == chosenId) {
            current = row;
        }
    }
    list_->setSortingEnabled(true);
    for (int column = 0; column < ColumnCount; ++column) {
        list_->resizeColumnToContents(column);
    }
    if (current) {
        list_->setCurrentItem(current);
    }
    // If the previously chosen item is gone after the refill, nothing is chosen and both buttons
    // are disabled.
    save_->setEnabled(current != nullptr);
    delete_->setEnabled(current != nullptr);
    // Categories are refilled as well, since a change may have added or renamed one.
    fillCategories();
}

void fRecurring::showItem(const RecurringItem& item)
{
    // Index 0 is Expense and 1 is Income. An income leaves the category combo as it was, and
    // kindChanged disables it.
    kind_->setCurrentIndex(item.expense ? 0 : 1);
    const QString category = q(describeCategory(app_.gCategory->DescriptionsById(), item.catId));
    if (item.expense) {
        category_->setCurrentIndex(std::max(0, category_->findText(category)));
    }
    description_->setText(q(item.description));
    amount_->setText(q(item.amount.format(2)));
    every_->setValue(item.schedule.every);
    unit_->setCurrentIndex(static_cast<int>(item.schedule.unit));
    day_->setValue(item.schedule.day);
    first_->setText(q(item.schedule.first.format()));
    last_->setText(item.schedule.last ? q(item.schedule.last->format()) : QString());
    times_->setValue(item.schedule.times);
    kindChanged();
}

void fRecurring::kindChanged()
{
    category_->setEnabled(kind_->currentIndex() == 0);
}

void fRecurring::startFrom(bool expense, std::int32_t catId, const QString& description, Money amount, Date date)
{
    // Clearing the choice turns the form into a new item, with Save and Delete disabled. The
    // fields not set here show RecurringItem's defaults.
    list_->setCurrentItem(nullptr);
    RecurringItem item;
    item.expense = expense;
    item.catId = catId;
    item.description = description.toStdString();
    item.amount = amount;
    item.schedule.first = date;
    showItem(item);
    description_->setFocus(Qt::OtherFocusReason);
}

std::optional<RecurringItem> fRecurring::formItem()
{
    AppContext& app = app_;
    const bool expense = kind_->currentIndex() == 0;
    const std::string text = us(description_->text());
    const std::string category = us(category_->currentText());
    const bool lastGiven = !last_->text().trimmed().isEmpty();
    // The last date is parsed only when text was typed; empty text means no end date.
    const RecurringEntry entry{expense, entryOf(first_->text(), text, amount_->text()), lastGiven,
                               lastGiven ? dateOf(last_->text()) : std::nullopt, category};
    if (!passes(app, checkRecurringEntry(entry, textFieldSize(app.gRecurring->table(), "RecDesc")))) {
        return std::nullopt;
    }
    RecurringItem item;
    item.expense = expense;
    item.description = text;
    item.amount = *entry.first.amount;
    item.schedule.every = every_->value();
    item.schedule.unit = static_cast<RepeatUnit>(unit_->currentIndex());
    item.schedule.day = day_->value();
    item.schedule.first = *entry.first.date;
    item.schedule.times = times_->value();
    item.schedule.last = entry.last;
    if (expense) {
        // The category is found by its description. If several share one, the last match wins; if
        // none matches, catId keeps its default.
        for (const auto& [id, description] : app.gCategory->DescriptionsById()) {
            if (description == category) {
                item.catId = id;
            }
        }
    }
    return item;
}

bool fRecurring::addItem()
{
    const std::optional<RecurringItem> item = formItem();
    if (!item) {
        return false;
    }
    cRecurring& items = *app_.gRecurring;
    items.AddNew();
    items.setItem(*item);
    // The id is read before Save, so the refilled list can be searched for the new row afterwards.
    const std::int32_t id = items.Item().id;
    if (!items.Save()) {
        app_.prompt.show("Changes not saved: " + items.ErrDesc(), "", PromptButtons::Ok, PromptIcon::Critical);
        return false;
    }
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        if (list_->topLevelItem(i)->data(0, IdRole).toInt() == id) {
            list_->setCurrentItem(list_->topLevelItem(i));
        }
    }
    return true;
}

bool fRecurring::saveChosen()
{
    const QTreeWidgetItem* chosen = list_->currentItem();
    if (!chosen) {
        return false;
    }
    const std::optional<RecurringItem> item = formItem();
    if (!item) {
        return false;
    }
    cRecurring& items = *app_.gRecurring;
    if (!items.Load(chosen->data(0, IdRole).toInt())) {
        app_.prompt.show(items.ErrDesc(), "", PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    // The last date posted stays: a new schedule never brings back what was posted.
    const std::int32_t id = chosen->data(0, IdRole).toInt();
    items.setItem(*item);
    if (!items.Save()) {
        app_.prompt.show("Changes not saved: " + items.ErrDesc(), "", PromptButtons::Ok, PromptIcon::Critical);
        return false;
    }
    // The item is reloaded to compare the schedule that was stored with the one typed. They differ
    // only for an item that has already posted.
    if (items.Load(id)) {
        const RecurringItem kept = items.Item();
        if (kept.lastPosted &&
            (kept.schedule.first != item->schedule.first || kept.schedule.times != item->schedule.times ||
             kept.schedule.last != item->schedule.last)) {
            // The kept schedule is not what was typed: say why, so that nothing changes behind the user's back.
            const std::string since =
                "\u201C" + kept.description + "\u201D was last posted on " + kept.lastPosted->format() + ", ";
            // If the stored last date equals the last posting, the series is finished. Otherwise
            // the message gives the new first date and, when counted, how many payments remain.
            const std::string text =
                kept.schedule.last == kept.lastPosted
                    ? since + "and every payment of the series is made: it ends there."
                    : since + "so the new schedule starts on " + kept.schedule.first.format() +
                          (kept.schedule.times > 0
                               ? " with " + std::to_string(kept.schedule.times) +
                                     (kept.schedule.times == 1 ? " payment" : " payments") + " left."
                               : ".");
            app_.prompt.show(text, "", PromptButtons::Ok, PromptIcon::Information);
        }
    }
    return true;
}

void fRecurring::deleteChosen()
{
    const QTreeWidgetItem* chosen = list_->currentItem();
    if (!chosen) {
        return;
    }
    AppContext& app = app_;
    if (app.prompt.show("Are you sure you would like to delete the recurring item " +
                            chosen->text(ColDescription).toStdString() + "?",
                        "Delete Recurring Item", PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
        return;
    }
    cRecurring& items = *app.gRecurring;
    // The row disappears through the change subscription; on failure the message tells the user it
    // is still there.
    if (!items.Delete(chosen->data(0, IdRole).toInt()) || !items.Save()) {
        app.prompt.show(items.ErrDesc(), "", PromptButtons::Ok, PromptIcon::Critical);
    }
}

bool fRecurring::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete with any modifier held is passed on untouched.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            deleteChosen();
            return true;
        }
        // With no chosen item these keys are passed on to the list.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F2) &&
            list_->currentItem()) {
            // The chosen item is in the form: the keys go there to change it.
            kind_->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pursekin
