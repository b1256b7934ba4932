// The window as the user first meets it: every control in its place with
// its caption, the keyboard order, the lists, the initial state, the
// window's frame and its icon.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionButton>
#include <QRect>
#include <QtTest>

#include "app/app_icon.h"
#include "app/form_table.h"
#include "app/qt/window_icon.h"
#include "window_fixture.h"

using morvel::testing::WindowDoubles;

namespace {

QString captionOf(const QWidget* w) {
    if (auto* box = qobject_cast<const QGroupBox*>(w)) return box->title();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    return {};
}

// Places in twips, as the layout was drawn; 15 twips are one pixel.
QRect twips(int left, int top, int width, int height) { return {left / 15, top / 15, width / 15, height / 15}; }

QStringList itemsOf(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void init() { window_ = morvel::testing::makeWindow(doubles_); }
    void cleanup() { window_.reset(); }

    void control_data();
    void control();
    void builtFromTheFormTable();
    void tabOrderFollowsTabIndices();
    void tabKeyWalk();
    void captionsFit();
    void comboLists();
    void initialState();
    void windowFrame();
    void opaqueScrollBarsDrawEveryPixel();
    void iconPixels_data();
    void iconPixels();
    void iconFileMatchesIcon();
    void rowMarkScalesWithTheRows();

private:
    WindowDoubles doubles_;
    std::unique_ptr<morvel::qt::MainWindow> window_;
};

void WindowLayoutTest::control_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");  // empty: the window's client area
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("takesFocus");

    auto row = [](const char* name, const char* kind, const char* parent, QRect at, const char* caption, bool focus) {
        QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(parent) << at
                            << QString::fromUtf8(caption) << focus;
    };
    row("Frame1", "QGroupBox", "", twips(120, 120, 9495, 2655), "File List - Drag and drop files here", false);
    row("lstFiles", "QListWidget", "Frame1", twips(120, 360, 9255, 2205), "", true);
    row("Frame2", "QGroupBox", "", twips(120, 2880, 9495, 735), "UPX Executable", false);
    row("txtUPXSource", "QLineEdit", "Frame2", twips(120, 360, 8895, 285), "", true);
    row("cmdUPXSourceBrowse", "QPushButton", "Frame2", twips(9120, 360, 255, 255), "...", true);
    row("Frame3", "QGroupBox", "", twips(120, 3720, 9495, 3015), "Extras", false);
    row("chkSubfolders", "QCheckBox", "Frame3", twips(120, 360, 9255, 255),
        "Search subfolders when drag-dropping to the files list", true);
    row("chkPortable", "QCheckBox", "Frame3", twips(120, 720, 9255, 255),
        "Enable \"Portable\" mode (the program will use relative paths for the upx.exe)", true);
    row("chkBackups", "QCheckBox", "Frame3", twips(120, 1080, 9255, 255), "Make backups", true);
    row("optCompress", "QRadioButton", "Frame3", twips(120, 1440, 2175, 255), "Compress Files", true);
    row("optTest", "QRadioButton", "Frame3", twips(2400, 1440, 2175, 255), "Test Files", true);
    row("optDecompress", "QRadioButton", "Frame3", twips(120, 1800, 2175, 255), "Decompress Files", true);
    row("optList", "QRadioButton", "Frame3", twips(2400, 1800, 2175, 255), "List Information", true);
    row("Label1", "QLabel", "Frame3", twips(120, 2280, 1575, 255), "Compression Level:", false);
    row("Label2", "QLabel", "Frame3", twips(2640, 2280, 1575, 255), "Silence Level", false);
    row("cboCompression", "QComboBox", "Frame3", twips(120, 2520, 1935, 315), "", true);
    row("cboSilence", "QComboBox", "Frame3", twips(2640, 2520, 2415, 315), "", true);
    row("cmdCompress", "QPushButton", "", twips(240, 6960, 9255, 375), "Compress", true);
    row("rtbLog", "QTextEdit", "", twips(0, 7560, 9735, 2535), "", true);
}

void WindowLayoutTest::control() {
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(bool, takesFocus);

    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const QList<QWidget*> found = window_->findChildren<QWidget*>(name);
    QCOMPARE(found.size(), 1);
    QWidget* w = found.front();
    QVERIFY2(w->inherits(kind.toLatin1().constData()), w->metaObject()->className());
    QWidget* expectedParent = parent.isEmpty() ? window_.get() : window_->findChild<QWidget*>(parent);
    QVERIFY(expectedParent);
    QCOMPARE(w->parentWidget(), expectedParent);
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(captionOf(w), caption);
    // Option buttons other than the selected one take the focus by click
    // and arrow key, not by Tab.
    QCOMPARE(w->focusPolicy() != Qt::NoFocus, takesFocus);
}

// Every row of the form table is a widget of its kind at its place; the
// rows above hold the values that matter, so a wrong row fails there.
void WindowLayoutTest::builtFromTheFormTable() {
    using morvel::form::Kind;
    auto q = [](std::u16string_view t) { return QString::fromUtf16(t.data(), qsizetype(t.size())); };
    for (const morvel::form::Control& c : morvel::form::kControls) {
        const QString name = q(c.name);
        QWidget* w = window_->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        const char* kind = "";
        switch (c.kind) {
            case Kind::Frame: kind = "QGroupBox"; break;
            case Kind::ListBox: kind = "QListWidget"; break;
            case Kind::TextBox: kind = "QLineEdit"; break;
            case Kind::PushButton: kind = "QPushButton"; break;
            case Kind::CheckBox: kind = "QCheckBox"; break;
            case Kind::OptionButton: kind = "QRadioButton"; break;
            case Kind::Label: kind = "QLabel"; break;
            case Kind::ComboBox: kind = "QComboBox"; break;
            case Kind::RichTextBox: kind = "QTextEdit"; break;
        }
        QVERIFY2(w->inherits(kind), qPrintable(name));
        QCOMPARE(w->parentWidget(), c.parent.empty() ? window_.get() : window_->findChild<QWidget*>(q(c.parent)));
        QCOMPARE(w->geometry(), twips(c.place.left, c.place.top, c.place.width, c.place.height));
        QCOMPARE(captionOf(w), q(c.caption));
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStringList entries;
            for (std::u16string_view e : c.entries) entries << q(e);
            QCOMPARE(itemsOf(combo), entries);
        }
    }
}

// The keyboard order: the focus chain from lstFiles runs through the
// focusable controls in the order of their tab indices and comes back round.
void WindowLayoutTest::tabOrderFollowsTabIndices() {
    const QStringList expected = {"lstFiles",     "txtUPXSource",  "cmdUPXSourceBrowse", "cmdCompress",
                                  "chkSubfolders", "chkPortable",  "rtbLog",             "chkBackups",
                                  "optCompress",   "optDecompress", "cboSilence",        "cboCompression",
                                  "optList",       "optTest",       "lstFiles"};
    QWidget* start = window_->findChild<QWidget*>("lstFiles");
    QStringList chain = {start->objectName()};
    for (QWidget* w = start->nextInFocusChain(); chain.size() < expected.size(); w = w->nextInFocusChain()) {
        // Inner parts (a combo's line edit, scroll bars) and the window have
        // no name of the layout.
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") || w == window_.get()) continue;
        if (w->focusPolicy() != Qt::NoFocus) chain << w->objectName();
        if (w == start) break;
    }
    QCOMPARE(chain, expected);
}

// Pressing Tab follows that chain, stopping in the option group only at the
// selected button, as the platform's option groups do; the arrow keys move
// inside the group.
void WindowLayoutTest::tabKeyWalk() {
    const QStringList expected = {"lstFiles",    "txtUPXSource", "cmdUPXSourceBrowse", "cmdCompress",
                                  "chkSubfolders", "chkPortable", "rtbLog",             "chkBackups",
                                  "optCompress",  "cboSilence",  "cboCompression",     "lstFiles"};
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    window_->findChild<QWidget*>("lstFiles")->setFocus(Qt::TabFocusReason);

    // The control that holds the focus, also when an inner part of it (the
    // line edit of a combo box, the log's viewport) has it.
    auto focused = [this]() -> QString {
        for (QWidget* w = QApplication::focusWidget(); w && w != window_.get(); w = w->parentWidget())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) return w->objectName();
        return QStringLiteral("(none)");
    };
    QStringList visited = {focused()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focused();
    }
    QCOMPARE(visited, expected);
}

// Every caption is shown whole in its control's fixed size.
// No caption or list entry is cut: each needs no more room than its
// widget gives it, across and down. The test runs at scale factors 1, 1.5
// and 2 (QT_SCALE_FACTOR), where fonts round to other sizes.
void WindowLayoutTest::captionsFit() {
    // The scale is the one asked for, or the run would prove nothing.
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    if (!scale.isEmpty()) QCOMPARE(window_->devicePixelRatioF(), scale.toDouble());
    auto fits = [](const QWidget* w, const QString& text, QSize room) {
        const QFontMetrics metrics(w->font());
        const QSize needed(metrics.horizontalAdvance(text), metrics.height());
        const bool fit = needed.width() <= room.width() && needed.height() <= room.height();
        return fit ? QString() : QStringLiteral("%1: \"%2\" needs %3 x %4 px, has %5 x %6")
                                     .arg(w->objectName(), text)
                                     .arg(needed.width())
                                     .arg(needed.height())
                                     .arg(room.width())
                                     .arg(room.height());
    };
    QStringList cut;
    for (QWidget* w : window_->findChildren<QWidget*>()) {
        QString problem;
        if (auto* box = qobject_cast<QGroupBox*>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            problem = fits(w, box->title(),
                           box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box).size());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            problem = fits(w, button->text(),
                           button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).size());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            // The box and its gap to the text come first.
            const QSize hint = w->sizeHint();
            const QSize text(QFontMetrics(w->font()).horizontalAdvance(captionOf(w)), QFontMetrics(w->font()).height());
            if (hint.width() > w->width() || text.height() > w->height()) {
                problem = QStringLiteral("%1 needs %2 x %3 px, has %4 x %5")
                              .arg(w->objectName())
                              .arg(hint.width())
                              .arg(text.height())
                              .arg(w->width())
                              .arg(w->height());
            }
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            problem = fits(w, label->text(), label->contentsRect().size());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = true;
            QSize room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).size();
            // The line edit keeps a margin of 2 px on either side and the
            // cursor's pixel.
            room.rwidth() -= 2 * 2 + 1;
            for (int i = 0; i < combo->count() && problem.isEmpty(); ++i) problem = fits(w, combo->itemText(i), room);
        }
        if (!problem.isEmpty()) cut << problem;
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void WindowLayoutTest::comboLists() {
    QCOMPARE(itemsOf(window_->findChild<QComboBox*>("cboCompression")),
             QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "Best", "Brute (very slow!)"}));
    QCOMPARE(itemsOf(window_->findChild<QComboBox*>("cboSilence")),
             QStringList({"None (display all output)", "Warning (Silence warnings)", "Error (Silence errors)",
                          "Output (Silence all output)"}));
}

// The state before the Load event fills the controls from the settings.
void WindowLayoutTest::initialState() {
    const auto& c = window_->controls();
    QCOMPARE(c.lstFiles.listCount(), 0);
    QCOMPARE(c.txtUPXSource.text(), std::u16string());
    QCOMPARE(c.chkSubfolders.value(), std::int16_t(0));
    QCOMPARE(c.chkPortable.value(), std::int16_t(0));
    QCOMPARE(c.chkBackups.value(), std::int16_t(0));
    QVERIFY(c.optCompress.value());
    QVERIFY(!c.optTest.value());
    QVERIFY(!c.optDecompress.value());
    QVERIFY(!c.optList.value());
    QCOMPARE(c.cboCompression.listIndex(), std::int16_t(-1));
    QCOMPARE(c.cboCompression.text(), std::u16string());
    QCOMPARE(c.cboSilence.listIndex(), std::int16_t(-1));
    QCOMPARE(c.cboSilence.text(), std::u16string());
    QCOMPARE(c.rtbLog.textLength(), std::int64_t(0));
    QVERIFY(doubles_.messages.empty());
    QCOMPARE(doubles_.programEnds, 0);
}

// A scroll bar marked opaque gets nothing drawn behind it, so it must draw
// every pixel it covers itself, at the size the window gives it; the
// style the tests run with (Fusion) does.
void WindowLayoutTest::opaqueScrollBarsDrawEveryPixel() {
    auto& c = window_->controls();
    c.lstFiles.addItems(std::vector<std::u16string>(100, u"/a/file"));
    for (int i = 0; i < 100; ++i) window_->logic().AddLog(u"line", 0xFFFFFF);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    int shown = 0;
    for (QScrollBar* bar : window_->findChildren<QScrollBar*>()) {
        if (!bar->isVisible()) continue;
        ++shown;
        if (QApplication::style()->name() == QStringLiteral("fusion")) QVERIFY(bar->testAttribute(Qt::WA_OpaquePaintEvent));
        if (!bar->testAttribute(Qt::WA_OpaquePaintEvent)) continue;
        QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        bar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(qAlpha(image.pixel(x, y)) == 255,
                         qPrintable(QStringLiteral("pixel %1,%2 of a %3x%4 bar left undrawn")
                                        .arg(x).arg(y).arg(image.width()).arg(image.height())));
    }
    QCOMPARE(shown, 2);  // the list's and the log's
}

void WindowLayoutTest::windowFrame() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("Morvel"));
    // size() is the client area; the platform adds the frame around it.
    QCOMPARE(window_->size(), QSize(649, 673));
    QCOMPARE(window_->minimumSize(), QSize(649, 673));
    QCOMPARE(window_->maximumSize(), QSize(649, 673));
    const Qt::WindowFlags flags = window_->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));  // else Qt adds its default buttons back
}

void WindowLayoutTest::iconPixels_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("grey");  // red = green = blue

    struct Sample {
        const char* what;
        int x, y, grey;
    };
    const Sample samples[] = {
        {"top-left corner", 0, 0, 204},        {"bottom-right corner", 31, 31, 204},
        {"top-right corner", 31, 0, 204},      {"bottom-left corner", 0, 31, 204},
        {"row above horizontal bar", 0, 14, 204}, {"horizontal bar top", 0, 15, 153},
        {"horizontal bar bottom", 31, 17, 153}, {"row below horizontal bar", 31, 18, 204},
        {"column left of vertical bar", 13, 0, 204}, {"vertical bar left", 14, 0, 153},
        {"vertical bar right", 16, 31, 153},   {"column right of vertical bar", 17, 31, 204},
        {"crossing top-left", 14, 15, 0},      {"crossing centre", 15, 16, 0},
        {"crossing bottom-right", 16, 17, 0},  {"horizontal bar beside crossing", 13, 16, 153},
        {"vertical bar above crossing", 15, 14, 153}, {"vertical bar below crossing", 15, 18, 153},
    };
    for (const Sample& s : samples) QTest::newRow(s.what) << s.x << s.y << s.grey;
}

void WindowLayoutTest::iconPixels() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, grey);
    const std::uint32_t rgb = (std::uint32_t(grey) << 16) | (std::uint32_t(grey) << 8) | std::uint32_t(grey);
    QCOMPARE(morvel::appIconPixel(x, y), rgb);
    const QImage shown = window_->windowIcon().pixmap(32, 32).toImage();
    QCOMPARE(shown.size(), QSize(32, 32));
    QCOMPARE(shown.pixel(x, y), 0xFF000000u | rgb);
}

// The icon file written beside the program at build time is the same image.
void WindowLayoutTest::iconFileMatchesIcon() {
    QImage file(QStringLiteral(MORVEL_ICON_PNG));
    QVERIFY2(!file.isNull(), MORVEL_ICON_PNG);
    QCOMPARE(file.size(), QSize(32, 32));
    QVERIFY(!file.hasAlphaChannel());
    QCOMPARE(file.convertToFormat(QImage::Format_RGB32), morvel::qt::appIconImage());
}

// A row's mark is 16 pixels at 96 dpi and grows as the text does: with the
// screen's pixel ratio (QT_SCALE_FACTOR) and with its dots per inch where
// Qt does not scale its pixels (QT_FONT_DPI without high-DPI scaling),
// sharp, inside its row, with room before the text that grows as well.
void WindowLayoutTest::rowMarkScalesWithTheRows() {
    auto& list = window_->controls().lstFiles;
    auto* widget = window_->findChild<QListWidget*>("lstFiles");
    list.addItems({u"/usr/bin/tool"});
    list.setRowResult(0, morvel::controls::RowMark::Done, u"Done");
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // The screen is the one asked for, or the run would prove nothing.
    if (qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        QCOMPARE(widget->logicalDpiY(), qEnvironmentVariableIntValue("QT_FONT_DPI"));
        QCOMPARE(window_->devicePixelRatioF(), 1.0);
    }
    const double scale = window_->devicePixelRatioF() * widget->logicalDpiY() / 96.0;
    const QRect row = widget->visualItemRect(widget->item(0));
    const QPoint topLeft = widget->viewport()->mapTo(window_.get(), row.topLeft());
    // The mark's green, blended into the background at its edge.
    const auto green = [](QColor c) { return c.green() - std::max(c.red(), c.blue()) >= 40; };
    QImage image;
    QRect mark;
    const auto shot = [&] {
        image = window_->screen()
                    ->grabWindow(window_->winId(), topLeft.x(), topLeft.y(), row.width(), row.height())
                    .toImage();
        mark = {};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (green(image.pixelColor(x, y))) mark |= QRect(x, y, 1, 1);
        return !mark.isEmpty();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(shot(), "the mark drawn on its row", 5000);
    int textLeft = -1;
    for (int x = mark.right() + 1; x < image.width() && textLeft < 0; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                textLeft = x;
                break;
            }
    // Drawn at the screen's pixels, not blown up from fewer: along its
    // middle line the disc's left edge goes from the background to its
    // green within a pixel or two.
    int blended = 0;
    for (int x = mark.left(); x <= mark.right() && image.pixelColor(x, mark.center().y()) != QColor(0, 150, 0); ++x)
        ++blended;
    const QString seen =
        QStringLiteral("at scale %1: mark %2 x %3 px in a row %4 px high, text %5 px after it, %6 px of its edge blended")
            .arg(scale)
            .arg(mark.width())
            .arg(mark.height())
            .arg(image.height())
            .arg(textLeft - mark.right() - 1)
            .arg(blended);
    qInfo("%s", qPrintable(seen));
    QVERIFY2(std::abs(mark.width() - 15 * scale) <= 1.5 && std::abs(mark.height() - 15 * scale) <= 1.5,
             qPrintable(seen));
    QVERIFY2(mark.top() >= 0 && mark.bottom() < image.height(), qPrintable(seen));
    QVERIFY2(textLeft > 0, qPrintable(seen));
    const int gap = textLeft - mark.right() - 1;
    QVERIFY2(gap >= 3 * scale - 0.5 && gap <= 10 * scale, qPrintable(seen));
    QVERIFY2(blended <= 1, qPrintable(seen));
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
