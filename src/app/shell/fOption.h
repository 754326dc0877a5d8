// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pursekin {

class Main;

/// The options screen: main colour, font colour, font size and font name. Nothing is kept until "Save", which
/// writes the settings file and restyles the main window.
class fOption : public QWidget
{
    Q_OBJECT
public:
    explicit fOption(Main& main, QWidget* parent = nullptr);

private:
    void fitCaptions();
    void selectColor(QLineEdit* box);
    void save();

    Main& main_;
    QLabel* lMainColor_;
    QLabel* lFontColor_;
    QLabel* lfontSize_;
    QLabel* lFontName_;
    QPushButton* command1_;
    QPushButton* command3_;
    QPushButton* command2_;
    QComboBox* fntSz_;
    QComboBox* fntName_;
    QLineEdit* mainColor_;
    QLineEdit* fontColor_;
};

} // namespace pursekin
