// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "common/Date.h"

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

/// What the import dialog's pages share: their controls, made and named alike, and how they write a date and a
/// list of notes.
namespace pursekin::importui {

QPushButton* button(QWidget* parent, const char* name, const QString& text);
QComboBox* combo(QWidget* parent, const char* name);
/// A note that wraps and whose text can be selected (and so read by a screen reader, word by word).
QLabel* note(QWidget* parent, const char* name, const QString& accessibleName);
/// "11 March 2025": a date read from a file, in words, which no reader of any country takes the wrong way round.
QString spelledDate(Date d);
/// The texts one a line.
QString joined(const std::vector<std::string>& texts);

} // namespace pursekin::importui
