#include "app/qt/window_layout.h"

#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "app/form_table.h"
#include "app/qt/log_view.h"
#include "app/qt/qt_text.h"
#include "app/qt/read_only_line_accessible.h"
#include "app/qt/rich_text_box.h"
#include "app/qt/window_icon.h"

namespace morvel::qt {
namespace {

QString q(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

// The places were drawn for a smaller dialog font than most desktops use:
// labels whose captions would be cut off get a slightly smaller font, the
// same for all of them so that they still look alike.
void fitCaptions(const std::vector<QLabel*>& labels) {
    if (labels.empty()) return;
    QFont font = labels.front()->font();
    auto allFit = [&] {
        const QFontMetrics metrics(font);
        return std::all_of(labels.begin(), labels.end(),
                           [&](QLabel* l) { return metrics.horizontalAdvance(l->text()) <= l->width(); });
    };
    if (allFit()) return;
    while (font.pointSizeF() > 6.5 && !allFit()) font.setPointSizeF(font.pointSizeF() - 0.5);
    for (QLabel* l : labels) l->setFont(font);
}

// The room for text in a combo box's field: the field less the line
// edit's own margin on either side and its cursor.
int comboTextRoom(const QComboBox& box) {
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = true;
    option.rect = QRect(QPoint(0, 0), box.size());
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    return field.width() - 2 * 2 - 1;
}

// As for the labels: combo boxes whose longest entry would not show whole
// in the field get a smaller font, the same for both.
void fitEntries(const std::vector<QComboBox*>& boxes) {
    if (boxes.empty()) return;
    QFont font = boxes.front()->font();
    auto allFit = [&] {
        const QFontMetrics metrics(font);
        return std::all_of(boxes.begin(), boxes.end(), [&](QComboBox* box) {
            for (int i = 0; i < box->count(); ++i) {
                if (metrics.horizontalAdvance(box->itemText(i)) > comboTextRoom(*box)) return false;
            }
            return true;
        });
    };
    if (allFit()) return;
    while (font.pointSizeF() > 6.5 && !allFit()) font.setPointSizeF(font.pointSizeF() - 0.5);
    for (QComboBox* box : boxes) box->setFont(font);
}

QComboBox* combo(QWidget* parent, const form::Control& c) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (std::u16string_view entry : c.entries) box->addItem(q(entry));
    // Filling an empty combo selects its first entry; it starts with none.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    // A picked entry longer than the field shows its beginning, not its end.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box](int index) {
        if (index >= 0) box->lineEdit()->setCursorPosition(0);
    });
    return box;
}

template <typename W>
W* captioned(QWidget* parent, const form::Control& c) {
    auto* widget = new W(parent);
    widget->setText(literalCaption(q(c.caption)));
    return widget;
}

QWidget* make(QWidget* parent, const form::Control& c) {
    switch (c.kind) {
        case form::Kind::Frame: {
            auto* box = new QGroupBox(parent);
            box->setTitle(literalCaption(q(c.caption)));
            box->setFocusPolicy(Qt::NoFocus);
            return box;
        }
        case form::Kind::ListBox: return new FileListWidget(parent);
        case form::Kind::TextBox: {
            auto* edit = new QLineEdit(parent);
            reportReadOnly(*edit);  // before any change asks for its accessible object
            edit->setReadOnly(true);
            return edit;
        }
        case form::Kind::PushButton: return captioned<QPushButton>(parent, c);
        case form::Kind::CheckBox: return captioned<QCheckBox>(parent, c);
        case form::Kind::OptionButton: return captioned<QRadioButton>(parent, c);
        case form::Kind::Label: {
            auto* text = new QLabel(parent);
            text->setTextFormat(Qt::PlainText);
            text->setText(q(c.caption));
            text->setFocusPolicy(Qt::NoFocus);
            return text;
        }
        case form::Kind::ComboBox: return combo(parent, c);
        case form::Kind::RichTextBox: {
            auto* log = new LogView(parent);
            styleLogView(*log);
            return log;
        }
    }
    return nullptr;
}

// Tab into the option buttons lands on the selected one, wherever the
// group is first met in the keyboard order (after `before`), and goes on
// from there past the others, as arrows move among them. Qt takes the
// others out of the Tab chain only once one of them has had the focus, so
// a selection the program made (the settings) left Tab on the first.
void tabToSelectedOption(const std::vector<QRadioButton*>& options, QWidget* before) {
    auto follow = [options, before] {
        for (QRadioButton* b : options) {
            b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
            if (b->isChecked() && before) QWidget::setTabOrder(before, b);
        }
    };
    for (QRadioButton* b : options) {
        QObject::connect(b, &QRadioButton::toggled, b, [follow](bool on) {
            if (on) follow();
        });
    }
    follow();
}

// What a screen reader speaks and reads for the controls whose caption says
// nothing of them.
void nameForScreenReaders(const WindowWidgets& w) {
    w.lstFiles->setAccessibleName(q(form::kFileListName));
    w.lstFiles->setAccessibleDescription(q(form::control(u"Frame1").caption));
    w.txtUPXSource->setAccessibleName(q(form::control(u"Frame2").caption));
    w.cmdUPXSourceBrowse->setAccessibleName(q(form::kBrowseName));
    w.cmdUPXSourceBrowse->setToolTip(q(form::kBrowseName));
    w.rtbLog->setAccessibleName(q(form::kLogName));
    // A label names its combo box, by the label relation (else the frame's
    // title named both); Qt names an editable combo box by its text.
    w.Label1->setBuddy(w.cboCompression);
    w.Label2->setBuddy(w.cboSilence);
    // The field inside, which holds the focus, is named by the label too.
    w.cboCompression->lineEdit()->setAccessibleName(w.Label1->text());
    w.cboSilence->lineEdit()->setAccessibleName(w.Label2->text());
    // Return presses the focused button, as Space does (outside a dialog Qt
    // leaves Return to the window).
    w.cmdCompress->setAutoDefault(true);
}

}  // namespace

WindowWidgets buildWindowWidgets(QWidget& window) {
    window.setWindowTitle(q(form::kCaption));
    window.setWindowIcon(QIcon(QPixmap::fromImage(appIconImage())));
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    window.setFixedSize(kWindowWidth, kWindowHeight);

    // Frames come before what they hold, so each parent exists when needed.
    std::map<std::u16string_view, QWidget*> made;
    std::vector<QLabel*> labels;
    std::vector<QComboBox*> combos;
    for (const form::Control& c : form::kControls) {
        QWidget* parent = c.parent.empty() ? &window : made.at(c.parent);
        QWidget* widget = make(parent, c);
        widget->setObjectName(q(c.name));
        widget->setGeometry(form::pixels(c.place.left), form::pixels(c.place.top), form::pixels(c.place.width),
                            form::pixels(c.place.height));
        made[c.name] = widget;
        if (c.kind == form::Kind::Label) labels.push_back(static_cast<QLabel*>(widget));
        if (c.kind == form::Kind::ComboBox) combos.push_back(static_cast<QComboBox*>(widget));
    }
    fitCaptions(labels);
    fitEntries(combos);

    QWidget* previous = nullptr;
    QWidget* beforeOptions = nullptr;
    bool optionMet = false;
    for (const form::Control* c : form::inTabOrder()) {
        QWidget* widget = made.at(c->name);
        if (widget->focusPolicy() == Qt::NoFocus) continue;
        if (c->kind == form::Kind::OptionButton && !std::exchange(optionMet, true)) beforeOptions = previous;
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }

    auto get = [&made]<typename W>(std::u16string_view name, W*& into) { into = static_cast<W*>(made.at(name)); };
    WindowWidgets w{};
    get(u"Frame1", w.Frame1);
    get(u"lstFiles", w.lstFiles);
    get(u"Frame2", w.Frame2);
    get(u"txtUPXSource", w.txtUPXSource);
    get(u"cmdUPXSourceBrowse", w.cmdUPXSourceBrowse);
    get(u"Frame3", w.Frame3);
    get(u"chkSubfolders", w.chkSubfolders);
    get(u"chkPortable", w.chkPortable);
    get(u"chkBackups", w.chkBackups);
    get(u"optCompress", w.optCompress);
    get(u"optTest", w.optTest);
    get(u"optDecompress", w.optDecompress);
    get(u"optList", w.optList);
    get(u"Label1", w.Label1);
    get(u"Label2", w.Label2);
    get(u"cboCompression", w.cboCompression);
    get(u"cboSilence", w.cboSilence);
    get(u"cmdCompress", w.cmdCompress);
    get(u"rtbLog", w.rtbLog);
    static_cast<QRadioButton*>(made.at(form::kInitialOption))->setChecked(true);
    tabToSelectedOption({w.optCompress, w.optTest, w.optDecompress, w.optList}, beforeOptions);
    nameForScreenReaders(w);
    return w;
}

namespace {

// Whether the style draws every pixel of a scroll bar, read off a drawing
// of one over a see-through image (at a size of its own: the window's bars
// get theirs from their views' layout).
bool drawsWhole(Qt::Orientation orientation) {
    QScrollBar bar(orientation);
    const int extent = bar.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &bar);
    bar.resize(orientation == Qt::Vertical ? QSize(extent, 120) : QSize(120, extent));
    bar.setRange(0, 100);
    bar.setPageStep(10);
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (!std::all_of(line, line + image.width(), [](QRgb p) { return qAlpha(p) == 255; })) return false;
    }
    return true;
}

}  // namespace

void markOpaqueScrollBars(QWidget& window) {
    const bool vertical = drawsWhole(Qt::Vertical), horizontal = drawsWhole(Qt::Horizontal);
    for (QScrollBar* bar : window.findChildren<QScrollBar*>()) {
        bar->setAttribute(Qt::WA_OpaquePaintEvent, bar->orientation() == Qt::Vertical ? vertical : horizontal);
    }
}

}  // namespace morvel::qt
