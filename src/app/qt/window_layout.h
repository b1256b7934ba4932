#pragma once
// The main window's controls as Qt widgets, built from the form table.
// Behaviour is added by the window.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "app/form_table.h"
#include "app/qt/file_list_widget.h"

namespace morvel::qt {

// Client area of the main window, in pixels.
inline constexpr int kWindowWidth = form::pixels(form::kClientWidth);
inline constexpr int kWindowHeight = form::pixels(form::kClientHeight);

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

// Marks the window's scroll bars opaque where the style draws every pixel
// of them: they then spare their view's frame, the group box and the window
// a redraw each time a slider moves, which during a run is every beat. A
// style that leaves pixels out keeps the usual paints. Drawing the sample
// this takes starts Qt's painting threads, so it waits until the window is
// first shown and paints anyway.
void markOpaqueScrollBars(QWidget& window);

}  // namespace morvel::qt
