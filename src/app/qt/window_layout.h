#pragma once
// The main window's controls: kinds, names, places, captions, lists,
// initial state and keyboard order. Behaviour is added by the window.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "app/qt/file_list_widget.h"

namespace morvel::qt {

// Client area of the main window, in pixels.
inline constexpr int kWindowWidth = 649;
inline constexpr int kWindowHeight = 673;

// Borrowed pointers: every control is a child of the window.
struct WindowWidgets {
    QGroupBox* Frame1;
    FileListWidget* lstFiles;
    QGroupBox* Frame2;
    QLineEdit* txtUPXSource;
    QPushButton* cmdUPXSourceBrowse;
    QGroupBox* Frame3;
    QCheckBox* chkSubfolders;
    QCheckBox* chkPortable;
    QCheckBox* chkBackups;
    QRadioButton* optCompress;
    QRadioButton* optTest;
    QRadioButton* optDecompress;
    QRadioButton* optList;
    QLabel* Label1;
    QLabel* Label2;
    QComboBox* cboCompression;
    QComboBox* cboSilence;
    QPushButton* cmdCompress;
    QTextEdit* rtbLog;
};

// Creates every control inside window, sizes the window and sets its
// caption and frame.
WindowWidgets buildWindowWidgets(QWidget& window);

}  // namespace morvel::qt
