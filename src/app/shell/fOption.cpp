// SPDX-License-Identifier: MIT
#include "shell/fOption.h"

#include "budget/AppContext.h"
#include "change/ChangePath.h"
#include "shell/Dialogs.h"
#include "shell/Main.h"
#include "shell/Ui.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace pursekin {

namespace {

// A font size caption and the point size it stands for.
struct SizeEntry
{
    const char* name;
    std::int16_t points;
};
// Only these three sizes have captions; any other stored size shows as typed text.
constexpr std::array<SizeEntry, 3> FontSizes{{{"Small", 8}, {"Medium", 10}, {"Large", 12}}};

std::uint32_t colorNumber(const QLineEdit* box)
{
    // Text that is not a decimal number reads as 0 (black), and values beyond 32 bits are
    // truncated by the cast.
    return static_cast<std::uint32_t>(box->text().toLongLong());
}

} // namespace

// Builds the screen at fixed twip positions, paints it with the current colours and font, fills
// both lists from the settings, then wires the three buttons.
fOption::fOption(Main& main, QWidget* parent)
    : QWidget(parent), main_(main), lMainColor_(new QLabel("Main Color", this)),
      lFontColor_(new QLabel("Font Color", this)), lfontSize_(new QLabel("Font Size", this)),
      lFontName_(new QLabel("Font Name", this)), command1_(new QPushButton("Select", this)),
      command3_(new QPushButton("Select", this)), command2_(new QPushButton("Save", this)), fntSz_(new QComboBox(this)),
      fntName_(new QComboBox(this)), mainColor_(new QLineEdit(this)), fontColor_(new QLineEdit(this))
{
    const AppContext& app = main_.app();
    setObjectName("fOption");
    setWindowTitle("Options");

    lMainColor_->setObjectName("lMainColor");
    lMainColor_->setAlignment(Qt::AlignCenter);
    placeAtTwips(lMainColor_, 120, 240, 1335, 255);
    command1_->setObjectName("Command1");
    command1_->setAccessibleName("Select main color");
    placeAtTwips(command1_, 120, 480, 1335, 495);
    lFontColor_->setObjectName("lFontColor");
    lFontColor_->setAlignment(Qt::AlignCenter);
    placeAtTwips(lFontColor_, 1920, 240, 1455, 255);
    command3_->setObjectName("Command3");
    command3_->setAccessibleName("Select font color");
    placeAtTwips(command3_, 1920, 480, 1455, 495);
    lfontSize_->setObjectName("lfontSize");
    placeAtTwips(lfontSize_, 120, 1200, 1455, 375);
    lfontSize_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fntSz_->setObjectName("FntSz");
    fntSz_->setAccessibleName("Font size");
    placeAtTwips(fntSz_, 1080, 1200, 2295, 315);
    lFontName_->setObjectName("lFontName");
    placeAtTwips(lFontName_, 120, 1560, 1335, 255);
    fntName_->setObjectName("FntName");
    fntName_->setAccessibleName("Font name");
    placeAtTwips(fntName_, 1080, 1560, 2295, 315);
    command2_->setObjectName("Command2");
    placeAtTwips(command2_, 1080, 2040, 1335, 375);
    mainColor_->setObjectName("MainColor");
    mainColor_->setAccessibleName("Chosen main color");
    placeAtTwips(mainColor_, 3240, 2160, 2295, 405);
    fontColor_->setObjectName("FontColor");
    fontColor_->setAccessibleName("Chosen font color");
    placeAtTwips(fontColor_, 3240, 2400, 2295, 405);
    // The chosen colours are kept as decimal text, out of sight and out of reach of the keyboard.
    mainColor_->hide();
    fontColor_->hide();

    // The stored colours are 0x00BBGGRR numbers.
    const QColor background = colorFromBgr(app.gMainColor);
    const QColor text = colorFromBgr(app.gFontColor);
    setColors(this, background, text);
    const QFont font = settingsFont(qs(app.gFontName), app.gFontSize);
    for (QLabel* label : {lMainColor_, lFontColor_, lfontSize_, lFontName_}) {
        setColors(label, background, text);
        label->setFont(font);
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{mainColor_, fontColor_, fntSz_, fntName_, command1_, command3_, command2_}) {
        w->setFont(font);
    }
    // Kept disabled so that even a shown box could not be edited by hand; selectColor repeats this
    // after each choice.
    mainColor_->setEnabled(false);
    fontColor_->setEnabled(false);
    // Must come after the fonts are set: it measures the captions' size hints in the font in use.
    fitCaptions();

    fntSz_->setEditable(true);
    // Typed text is read at "Save" but never becomes an entry of its own.
    fntSz_->setInsertPolicy(QComboBox::NoInsert);
    // The accessible name is repeated on the line edit because that part, not the combo box, holds
    // the keyboard focus.
    fntSz_->lineEdit()->setAccessibleName(fntSz_->accessibleName()); // the typing part has the focus
    for (const SizeEntry& size : FontSizes) {
        fntSz_->addItem(size.name);
    }
    // A stored size of 10 chooses "Medium" (index 1); a size of 9 matches no entry, so no entry is
    // chosen and the placeholder text "FontSize" is shown, which save reads as no change.
    const auto current = std::find_if(FontSizes.begin(), FontSizes.end(),
                                      [&app](const SizeEntry& size) { return size.points == app.gFontSize; });
    if (current != FontSizes.end()) {
        fntSz_->setCurrentIndex(static_cast<int>(current - FontSizes.begin()));
    } else {
        fntSz_->setCurrentIndex(-1);
        fntSz_->setEditText("FontSize");
    }

    // The colours are written in decimal, the form save hands to the settings unchanged and
    // colorNumber reads back.
    mainColor_->setText(QString::number(app.gMainColor));
    fontColor_->setText(QString::number(app.gFontColor));

    QStringList families = QFontDatabase::families();
    // Sorted without regard to letter case, so the lowercase families mix in with the rest.
    std::sort(families.begin(), families.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    fntName_->addItems(families);
    // Connected before the current font is chosen, so the "Font Name" caption previews the stored
    // font from the start.
    connect(fntName_, &QComboBox::currentTextChanged, this, [this](const QString& family) {
        QFont preview = lFontName_->font();
        preview.setFamily(family);
        lFontName_->setFont(preview);
    });
    // indexOf gives -1 when the stored font is not installed, which leaves nothing chosen; save
    // then keeps the stored name.
    fntName_->setCurrentIndex(families.indexOf(qs(app.gFontName)));

    connect(command1_, &QPushButton::clicked, this, [this] { selectColor(mainColor_); });
    connect(command3_, &QPushButton::clicked, this, [this] { selectColor(fontColor_); });
    connect(command2_, &QPushButton::clicked, this, [this] { save(); });
}

// Moves the lists and the Save button right by whatever the wider caption needs and widens the
// screen by the same amount.
void fOption::fitCaptions()
{
    // The two lists start right of their captions, so a larger font never hides a caption under its list; the
    // screen widens by as much as they move.
    const int gap = twipsToPixels(60);
    // Example at 96 DPI: the gap is 4 px and the lists start at 72 px; a caption at 8 px that
    // needs 70 px ends at 78, so shift = 78 + 4 − 72 = 10.
    const int captionRight =
        std::max(lfontSize_->x() + lfontSize_->sizeHint().width(), lFontName_->x() + lFontName_->sizeHint().width());
    // Never negative: a small font leaves the layout at its twip positions.
    const int shift = std::max(0, captionRight + gap - fntSz_->x());
    for (QWidget* w : std::initializer_list<QWidget*>{fntSz_, fntName_, command2_}) {
        w->move(w->x() + shift, w->y());
    }
    for (QLabel* caption : {lfontSize_, lFontName_}) {
        // Each caption ends one gap before the lists, so its text is not covered by them.
        caption->resize(fntSz_->x() - gap - caption->x(), caption->height());
    }
    // The base size is 3570 × 2565 twips, and only the width grows by the shift.
    setFixedSize(twipsToPixels(3570) + shift, twipsToPixels(2565));
}

void fOption::selectColor(QLineEdit* box)
{
    // The dialog opens on the colour currently chosen for this box.
    const std::uint32_t current = colorNumber(box);
    if (const auto chosen = main_.dialogs().chooseColor(colorFromBgr(current), this)) {
        const std::uint32_t number = bgrFromColor(*chosen);
        // The text changes only when a new colour was picked; a cancelled dialog leaves it as it
        // was.
        if (number != current) {
            box->setText(QString::number(number));
        }
    }
    mainColor_->setEnabled(false);
    fontColor_->setEnabled(false);
}

void fOption::save()
{
    AppContext& app = main_.app();
    // The stored size stays unless the list's text is exactly one of the captions, so typed text
    // such as "14" keeps the old size.
    std::int16_t fontSize = app.gFontSize;
    const QString sizeText = fntSz_->currentText();
    // The captions are distinct, so at most one matches.
    for (const SizeEntry& size : FontSizes) {
        if (sizeText == QLatin1String(size.name)) {
            fontSize = size.points;
        }
    }
    // With no font chosen (the current one is not installed) the current name stays rather than an empty one.
    const std::string fontName = fntName_->currentIndex() >= 0 ? us(fntName_->currentText()) : app.gFontName;
    // One step: Undo puts every option back, and a write that fails leaves them all as they were.
    ChangePath::Scope step(*app.changes);
    const std::pair<SettingKey, std::string> values[] = {{setting::MainColor, us(mainColor_->text())},
                                                         {setting::FontColor, us(fontColor_->text())},
                                                         {setting::FontSize, std::to_string(fontSize)},
                                                         {setting::FontName, fontName}};
    Done saved;
    // Stops at the first setting that fails, leaving saved holding that failure for the message
    // below.
    for (const auto& [key, value] : values) {
        if (!(saved = app.changes->setSetting(key, value))) {
            break;
        }
    }
    if (saved) {
        // The commit runs only when every setting was accepted, and the step is labelled for the
        // history list.
        saved = step.commit("Change Options");
    }
    if (!saved) {
        app.prompt.show("The options could not be saved: " + saved.message(), "Initialization File Error",
                        PromptButtons::Ok, PromptIcon::Critical);
    }
    // The main window style is applied whether or not the save succeeded.
    main_.ApplyMainWindowStyle();
    // Shown as a child window, the screen closes its QMdiSubWindow frame; shown on its own, it
    // closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->close();
    } else {
        close();
    }
}

} // namespace pursekin
