// SPDX-License-Identifier: MIT
#include "shell/Ui.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace pursekin {

namespace {
// Without a primary screen, 96 dots per inch is assumed, so conversions still give usable sizes.
double logicalDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}
} // namespace

// Rounds to the nearest pixel: at 96 DPI, 120 twips give 120 × 96 / 1440 = 8 pixels, and 1440
// twips give 96.
int twipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips * logicalDpi() / 1440.0));
}

double pixelsToTwips(int pixels)
{
    // Not rounded: 8 pixels at 96 DPI give 120 twips, but a round trip through twipsToPixels can
    // land a little off where rounding dropped a fraction.
    return pixels * 1440.0 / logicalDpi();
}

void placeAtTwips(QWidget* widget, double left, double top, double width, double height)
{
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// The low byte is red, the next green, the third blue, and the top byte is ignored: 0x00336699
// gives red 0x99, green 0x66, blue 0x33.
QColor colorFromBgr(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t bgrFromColor(const QColor& color)
{
    // The inverse of colorFromBgr; alpha is dropped, so the top byte is always zero.
    return static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
           (static_cast<std::uint32_t>(color.blue()) << 16);
}

void setColors(QWidget* widget, const QColor& background, const QColor& text)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    widget->setPalette(p);
    // Without auto-fill, a plain QWidget or QLabel would not paint the Window colour set above.
    widget->setAutoFillBackground(true);
}

QFont settingsFont(const QString& family, int pointSize, bool bold)
{
    QFont f(family);
    // Negative sizes count as 10 too, not only 0.
    f.setPointSizeF(pointSize > 0 ? pointSize : 10);
    f.setBold(bold);
    return f;
}

QComboBox* namedList(const char* name, const QString& spoken, const QStringList& entries)
{
    // Created without a parent: the caller's layout or parent widget takes ownership.
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->setAccessibleName(spoken);
    list->addItems(entries);
    return list;
}

QLineEdit* namedBox(const char* name, const QString& spoken)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setAccessibleName(spoken);
    return box;
}

} // namespace pursekin
