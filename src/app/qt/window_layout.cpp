#include "app/qt/window_layout.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/qt/qt_text.h"
#include "app/qt/rich_text_box.h"
#include "app/qt/window_icon.h"

namespace morvel::qt {
namespace {

// Places are kept in twips, the unit the layout was drawn in: 15 twips make
// one pixel at 96 dots per inch.
struct Twips {
    int left, top, width, height;
};

// Keyboard order of the controls; frames and labels hold a place in it but
// take no focus.
class TabOrder {
public:
    void add(int index, QWidget* widget) { entries_.emplace_back(index, widget); }

    void apply() const {
        std::vector<std::pair<int, QWidget*>> order = entries_;
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QWidget* previous = nullptr;
        for (const auto& [index, widget] : order) {
            if (widget->focusPolicy() == Qt::NoFocus) continue;
            if (previous) QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }

private:
    std::vector<std::pair<int, QWidget*>> entries_;
};

template <typename W>
W* place(QWidget* parent, const char* name, Twips at, int tabIndex, TabOrder& order) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(at.left / 15, at.top / 15, at.width / 15, at.height / 15);
    order.add(tabIndex, widget);
    return widget;
}

QGroupBox* frame(QWidget* parent, const char* name, Twips at, int tabIndex, TabOrder& order, const char* title) {
    auto* box = place<QGroupBox>(parent, name, at, tabIndex, order);
    box->setTitle(literalCaption(QString::fromUtf8(title)));
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QLabel* label(QWidget* parent, const char* name, Twips at, int tabIndex, TabOrder& order, const char* caption) {
    auto* text = place<QLabel>(parent, name, at, tabIndex, order);
    text->setTextFormat(Qt::PlainText);
    text->setText(QString::fromUtf8(caption));
    text->setFocusPolicy(Qt::NoFocus);
    return text;
}

// The places were drawn for a smaller dialog font than most desktops use:
// labels whose captions would be cut off get a slightly smaller font, the
// same for all of them so that they still look alike.
void fitCaptions(std::initializer_list<QLabel*> labels) {
    QFont font = (*labels.begin())->font();
    auto allFit = [&] {
        const QFontMetrics metrics(font);
        return std::all_of(labels.begin(), labels.end(),
                           [&](QLabel* l) { return metrics.horizontalAdvance(l->text()) <= l->width(); });
    };
    if (allFit()) return;
    while (font.pointSizeF() > 6.5 && !allFit()) font.setPointSizeF(font.pointSizeF() - 0.5);
    for (QLabel* l : labels) l->setFont(font);
}

template <typename W>
W* captioned(QWidget* parent, const char* name, Twips at, int tabIndex, TabOrder& order, const char* caption) {
    auto* widget = place<W>(parent, name, at, tabIndex, order);
    widget->setText(literalCaption(QString::fromUtf8(caption)));
    return widget;
}

QComboBox* combo(QWidget* parent, const char* name, Twips at, int tabIndex, TabOrder& order,
                 const QStringList& entries) {
    auto* box = place<QComboBox>(parent, name, at, tabIndex, order);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(entries);
    // Filling an empty combo selects its first entry; it starts with none.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    // A picked entry longer than the field shows its beginning, not its end.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box](int index) {
        if (index >= 0) box->lineEdit()->setCursorPosition(0);
    });
    return box;
}

}  // namespace

WindowWidgets buildWindowWidgets(QWidget& window) {
    window.setWindowTitle(QStringLiteral("Morvel"));
    window.setWindowIcon(QIcon(QPixmap::fromImage(appIconImage())));
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    window.setFixedSize(kWindowWidth, kWindowHeight);

    TabOrder order;
    WindowWidgets w{};
    QWidget* top = &window;

    w.Frame1 = frame(top, "Frame1", {120, 120, 9495, 2655}, 0, order, "File List - Drag and drop files here");
    w.lstFiles = place<FileListWidget>(w.Frame1, "lstFiles", {120, 360, 9255, 2205}, 1, order);

    w.Frame2 = frame(top, "Frame2", {120, 2880, 9495, 735}, 2, order, "UPX Executable");
    w.txtUPXSource = place<QLineEdit>(w.Frame2, "txtUPXSource", {120, 360, 8895, 285}, 3, order);
    w.txtUPXSource->setReadOnly(true);
    w.cmdUPXSourceBrowse =
        captioned<QPushButton>(w.Frame2, "cmdUPXSourceBrowse", {9120, 360, 255, 255}, 4, order, "...");

    w.Frame3 = frame(top, "Frame3", {120, 3720, 9495, 3015}, 6, order, "Extras");
    w.chkSubfolders = captioned<QCheckBox>(w.Frame3, "chkSubfolders", {120, 360, 9255, 255}, 7, order,
                                           "Search subfolders when drag-dropping to the files list");
    w.chkPortable = captioned<QCheckBox>(
        w.Frame3, "chkPortable", {120, 720, 9255, 255}, 8, order,
        "Enable \"Portable\" mode (the program will use relative paths for the upx.exe)");
    w.chkBackups = captioned<QCheckBox>(w.Frame3, "chkBackups", {120, 1080, 9255, 255}, 10, order, "Make backups");
    w.optCompress =
        captioned<QRadioButton>(w.Frame3, "optCompress", {120, 1440, 2175, 255}, 11, order, "Compress Files");
    w.optTest = captioned<QRadioButton>(w.Frame3, "optTest", {2400, 1440, 2175, 255}, 18, order, "Test Files");
    w.optDecompress =
        captioned<QRadioButton>(w.Frame3, "optDecompress", {120, 1800, 2175, 255}, 12, order, "Decompress Files");
    w.optList = captioned<QRadioButton>(w.Frame3, "optList", {2400, 1800, 2175, 255}, 17, order, "List Information");
    w.Label1 = label(w.Frame3, "Label1", {120, 2280, 1575, 255}, 13, order, "Compression Level:");
    w.Label2 = label(w.Frame3, "Label2", {2640, 2280, 1575, 255}, 14, order, "Silence Level");
    fitCaptions({w.Label1, w.Label2});
    w.cboCompression = combo(w.Frame3, "cboCompression", {120, 2520, 1935, 315}, 16, order,
                             {"1", "2", "3", "4", "5", "6", "7", "8", "9", "Best", "Brute (very slow!)"});
    w.cboSilence = combo(w.Frame3, "cboSilence", {2640, 2520, 2415, 315}, 15, order,
                         {"None (display all output)", "Warning (Silence warnings)", "Error (Silence errors)",
                          "Output (Silence all output)"});
    w.optCompress->setChecked(true);

    w.cmdCompress = captioned<QPushButton>(top, "cmdCompress", {240, 6960, 9255, 375}, 5, order, "Compress");
    w.rtbLog = place<QTextEdit>(top, "rtbLog", {0, 7560, 9735, 2535}, 9, order);
    styleLogView(*w.rtbLog);

    order.apply();
    return w;
}

}  // namespace morvel::qt
