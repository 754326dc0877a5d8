// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>

class QComboBox;
class QLineEdit;
class QWidget;

namespace pursekin {

/// Screen sizes are given in twips (1440 to the logical inch); converting through the logical DPI keeps the
/// layout in proportion on high-DPI screens.
int twipsToPixels(double twips);
double pixelsToTwips(int pixels);
/// Sets a widget's geometry from twips.
void placeAtTwips(QWidget* widget, double left, double top, double width, double height);

/// Colours are kept as 0x00BBGGRR numbers in the settings file.
QColor colorFromBgr(std::uint32_t bgr);
std::uint32_t bgrFromColor(const QColor& color);

inline QString qs(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string us(const QString& text)
{
    return text.toUtf8().toStdString();
}

/// Sets background and text colour of a widget through its palette (and auto-fill, so plain widgets paint it).
void setColors(QWidget* widget, const QColor& background, const QColor& text);

/// The font of the settings: name and size in points (a size of 0, a missing key, counts as 10).
QFont settingsFont(const QString& family, int pointSize, bool bold = false);

/// A list named for the tests and the program (`name`) and for a screen reader (`spoken`), with its entries.
QComboBox* namedList(const char* name, const QString& spoken, const QStringList& entries);
/// A text box named for the tests and the program (`name`) and for a screen reader (`spoken`).
QLineEdit* namedBox(const char* name, const QString& spoken);

} // namespace pursekin
