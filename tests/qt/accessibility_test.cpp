// The Qt window as a screen reader and a keyboard meet it: the accessible
// tree that the desktop's accessibility bridge exports (names, descriptions,
// label relations, states, the rows' results), the events a run sends it,
// and the keys that open the list's menu, remove a row, move into the
// option buttons and press Compress; the focus frames.
//
// Qt sends accessibility events only while a bridge is on, and the
// offscreen platform has none: the tests of events run where the window
// has its X11 platform (under Xvfb), with the bridge on a bus of the test's
// own; offscreen they are skipped.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/qt/focus_frame.h"
#include "app/qt/qt_event_pump.h"
#include "log_reading.h"
#include "platform/codepage.h"
#include "popup_driver.h"
#include "window_fixture.h"

namespace fs = std::filesystem;
using morvel::platform::fromAnsi;
using namespace morvel::testing;

namespace {

// What reached the accessibility bridge: each event's type, the object it
// is about and the child (a row), or -1 for the object itself.
struct Heard {
    QAccessible::Event type;
    QObject* object;
    int child;
    QString name;  // the object's accessible name at the time
};
std::vector<Heard>* heard = nullptr;

void record(QAccessibleEvent* event) {
    if (!heard) return;
    QString name;
    if (QAccessibleInterface* iface = event->accessibleInterface()) name = iface->text(QAccessible::Name);
    heard->push_back({event->type(), event->object(), event->child(), name});
}

QAccessibleInterface* of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// A session bus of the test's own for the X11 platform's accessibility
// bridge, started before the application, with the accessibility bus
// launcher started on it as a desktop starts it (Qt looks for it, it does
// not start it); none where dbus-daemon is missing.
struct PrivateBus {
    long pid = 0;
    PrivateBus() {
        FILE* out = ::popen("timeout 30 dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!out) return;
        char address[512] = {}, pidLine[64] = {};
        const bool read = std::fgets(address, sizeof address, out) && std::fgets(pidLine, sizeof pidLine, out);
        ::pclose(out);
        if (!read) return;
        pid = std::strtol(pidLine, nullptr, 10);
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray(address).trimmed());
        if (std::system("timeout 20 dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus "
                        "org.a11y.Bus.GetAddress >/dev/null 2>&1") != 0)
            std::fprintf(stderr, "the accessibility bus did not start\n");
    }
    ~PrivateBus() {
        if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
};

QString name(QObject* object) { return of(object)->text(QAccessible::Name); }

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

    morvel::qt::QtEventPump pump_;
    std::unique_ptr<QTemporaryDir> dir_;
    WindowDoubles doubles_;
    std::unique_ptr<morvel::qt::MainWindow> w_;
    std::vector<Heard> heard_;
    QAccessible::UpdateHandler previous_ = nullptr;

    template <typename W = QWidget>
    W* widget(const char* objectName) {
        auto* found = w_->findChild<W*>(objectName);
        if (!found) qFatal("no widget %s", objectName);
        return found;
    }
    QListWidget* list() { return widget<QListWidget>("lstFiles"); }
    QString log() { return QString::fromStdU16String(w_->controls().rtbLog.text()); }

    // Rows a fake packer packs: files in the test's folder.
    void addFiles(int n) {
        std::vector<std::u16string> rows;
        for (int i = 0; i < n; ++i) {
            const fs::path file = fs::path(dir_->path().toStdString()) / ("f" + std::to_string(i) + ".bin");
            writeFile(file, std::string(30000, char('a' + i)));
            rows.push_back(fromAnsi(file.string()));
        }
        w_->controls().lstFiles.addItems(rows);
    }
    bool activate() {
        w_->show();
        w_->activateWindow();
        return QTest::qWaitForWindowActive(w_.get());
    }
    // The events reach the recorder only while a bridge is on.
    static bool bridgeOn() {
        if (QGuiApplication::platformName() != "xcb") return false;
        return QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000);
    }
    // Asked for (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1), the bridge must come:
    // a missing session bus then fails the test instead of skipping it.
    static bool bridgeWanted() {
        return QGuiApplication::platformName() == "xcb" && qgetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") == "1";
    }
    void runFromTheButton() {
        auto* button = widget<QPushButton>("cmdCompress");
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }

private slots:
    void initTestCase() {
        pump_.install();
        heard = &heard_;
        previous_ = QAccessible::installUpdateHandler(record);
    }
    void cleanupTestCase() {
        QAccessible::installUpdateHandler(previous_);
        heard = nullptr;
    }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        doubles_ = {};
        w_ = makeWindow(doubles_);
        w_->controls().txtUPXSource.setText(fromAnsi(FAKEUPX_PATH));
        w_->controls().cboCompression.setListIndex(0);
        w_->controls().cboSilence.setListIndex(0);
        heard_.clear();
    }
    void cleanup() { w_.reset(); }

    // Every control that takes the focus has a name a screen reader can
    // speak, and those whose caption says nothing have the window's own.
    void namesAndDescriptions_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("list") << "lstFiles" << "File list" << "File List - Drag and drop files here";
        QTest::newRow("log") << "rtbLog" << "Log" << "";
        // Qt reads the tool tip as the description.
        QTest::newRow("browse") << "cmdUPXSourceBrowse" << "Choose the packer\u2026" << "Choose the packer\u2026";
        QTest::newRow("path") << "txtUPXSource" << "UPX Executable" << "";
        QTest::newRow("compress") << "cmdCompress" << "Compress" << "";
        QTest::newRow("option") << "optList" << "List Information" << "";
    }
    void namesAndDescriptions() {
        QFETCH(QString, object);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QAccessibleInterface* iface = of(widget(qPrintable(object)));
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Description), description);
    }

    void everyFocusableControlIsNamed() {
        w_->show();
        for (QWidget* child : w_->findChildren<QWidget*>()) {
            if (!child->isVisible() || child->focusPolicy() == Qt::NoFocus) continue;
            QVERIFY2(!name(child).isEmpty(), qPrintable(child->objectName() + " (" + child->metaObject()->className() + ") has no accessible name"));
        }
        QCOMPARE(widget("cmdUPXSourceBrowse")->toolTip(), QString("Choose the packer\u2026"));
    }

    // The label relation reaches the bridge both ways: the combo box is
    // labelled by its label, the label labels the combo box.
    void combosAreLabelledByTheirLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("combo");
        QTest::newRow("compression") << "Label1" << "cboCompression";
        QTest::newRow("silence") << "Label2" << "cboSilence";
    }
    void combosAreLabelledByTheirLabels() {
        QFETCH(QString, label);
        QFETCH(QString, combo);
        const auto labelledBy = of(widget(qPrintable(combo)))->relations(QAccessible::Label);
        // The frame comes after it, as Qt labels what a group box holds.
        QVERIFY(!labelledBy.empty());
        QCOMPARE(labelledBy.front().first->object(), widget(qPrintable(label)));
        QCOMPARE(name(widget<QComboBox>(qPrintable(combo))->lineEdit()), widget<QLabel>(qPrintable(label))->text());
        const auto labels = of(widget(qPrintable(label)))->relations(QAccessible::Labelled);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.front().first->object(), widget(qPrintable(combo)));
    }

    // A read-only control says so and does not also say it can be edited.
    void noControlIsEditableAndReadOnly() {
        for (QWidget* child : w_->findChildren<QWidget*>()) {
            const QAccessible::State state = of(child)->state();
            QVERIFY2(!(state.editable && state.readOnly),
                     qPrintable(child->objectName() + " is both editable and read only"));
        }
        QVERIFY(of(widget("txtUPXSource"))->state().readOnly);
        QVERIFY(of(widget("rtbLog"))->state().readOnly);
        QVERIFY(of(widget<QComboBox>("cboCompression")->lineEdit())->state().editable);
        // The path box still reads as text, with its caret and selection.
        auto* path = widget<QLineEdit>("txtUPXSource");
        path->setText("/opt/upx");
        path->setSelection(1, 3);
        QAccessibleTextInterface* text = of(path)->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), QString("/opt/upx"));
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(std::make_pair(start, end), std::make_pair(1, 4));
        QCOMPARE(of(path)->text(QAccessible::Value), QString("/opt/upx"));
    }

    // After a run each row's description is its result as its tool tip
    // says it; a row without a result has none, and a new run's start
    // clears them with the marks.
    void rowsSayTheirResults() {
        addFiles(2);
        w_->controls().lstFiles.addItems({fromAnsi((fs::path(dir_->path().toStdString()) / "missing").string())});
        QVERIFY(activate());
        QAccessibleTableInterface* table = of(list())->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Description), QString());
        runFromTheButton();
        QVERIFY2(log().contains("Finished all files"), qPrintable(log()));
        for (int row = 0; row < 3; ++row) {
            const QString tip = QString::fromStdU16String(w_->controls().lstFiles.rowToolTip(row));
            QVERIFY(!tip.isEmpty());
            QCOMPARE(table->cellAt(row, 0)->text(QAccessible::Description), tip);
        }
        QVERIFY2(table->cellAt(0, 0)->text(QAccessible::Description).startsWith("Done: 30000 bytes before, "),
                 qPrintable(table->cellAt(0, 0)->text(QAccessible::Description)));
        w_->controls().lstFiles.clearRowResults();
        QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Description), QString());
    }

    // A run started from the focused Compress button moves the current
    // row file by file; the screen reader stays on the button: no focus
    // event about the list, and no row says it is focused. The row is
    // current again once the list takes the focus, and says so.
    void aRunSendsNoFocusToTheRows() {
        if (!bridgeOn()) {
            if (bridgeWanted())
                QFAIL("the accessibility bridge stayed off within 10 s although it was asked for (no session bus?)");
            QSKIP("no accessibility bridge on this platform: Qt sends no events");
        }
        addFiles(3);
        QVERIFY(activate());
        heard_.clear();
        runFromTheButton();
        QVERIFY2(log().contains("Finished all files"), qPrintable(log()));
        for (const Heard& h : heard_) {
            QVERIFY2(!(h.type == QAccessible::Focus && h.object == list()),
                     qPrintable(QString("a focus event for row %1 of the list").arg(h.child)));
        }
        QAccessibleTableInterface* table = of(list())->tableInterface();
        for (int row = 0; row < 3; ++row) QVERIFY2(!table->cellAt(row, 0)->state().focused, qPrintable(QString::number(row)));
        QCOMPARE(w_->controls().lstFiles.listIndex(), 2);
        QVERIFY(widget("cmdCompress")->hasFocus());

        heard_.clear();
        list()->setFocus(Qt::TabFocusReason);
        QCOMPARE(list()->currentRow(), 2);
        QVERIFY(table->cellAt(2, 0)->state().focused);
        bool told = false;
        for (const Heard& h : heard_) told = told || (h.type == QAccessible::Focus && h.object == list() && h.child >= 0);
        QVERIFY2(told, "no focus event for the current row when the list took the focus");
        // Rows keep no focused state once the focus has left the list.
        widget("cmdCompress")->setFocus(Qt::TabFocusReason);
        for (int row = 0; row < 3; ++row) QVERIFY(!table->cellAt(row, 0)->state().focused);
        QCOMPARE(w_->controls().lstFiles.listIndex(), 2);
    }

    // The run's end is said: a notification object takes the summary line
    // as its name and shows, and an alert follows; the next run takes it
    // away at its start.
    void theEndOfARunIsAnnounced() {
        if (!bridgeOn()) {
            if (bridgeWanted())
                QFAIL("the accessibility bridge stayed off within 10 s although it was asked for (no session bus?)");
            QSKIP("no accessibility bridge on this platform: Qt sends no events");
        }
        addFiles(2);
        QVERIFY(activate());
        heard_.clear();
        runFromTheButton();
        QVERIFY2(log().contains("Finished all files"), qPrintable(log()));
        auto* announcement = widget("runAnnouncement");
        QAccessibleInterface* iface = of(announcement);
        QCOMPARE(iface->role(), QAccessible::Notification);
        const QString said = iface->text(QAccessible::Name);
        QVERIFY2(said.startsWith("Done 2, "), qPrintable(said));
        QVERIFY2(log().contains(said), qPrintable(said));
        QVERIFY(!iface->state().invisible);
        QStringList order;
        for (const Heard& h : heard_) {
            if (h.object != announcement) continue;
            if (h.type == QAccessible::ObjectShow) order << "show " + h.name;
            if (h.type == QAccessible::Alert) order << "alert " + h.name;
        }
        QCOMPARE(order, (QStringList{"show " + said, "alert " + said}));
        QVERIFY(w_->findChildren<QWidget*>().contains(announcement));
        QVERIFY(of(w_.get())->indexOfChild(iface) >= 0);

        heard_.clear();
        bool hiddenAtStart = false;
        connect(w_.get(), &QWidget::windowTitleChanged, this, [&](const QString& title) {
            if (title.contains(" of ")) hiddenAtStart = hiddenAtStart || announcement->isHidden();
        });
        runFromTheButton();
        QVERIFY(hiddenAtStart);
        QVERIFY(announcement->isVisible());
    }

    // Shift+F10 and the Menu key open the list's menu from the keyboard,
    // its first entry that can be chosen active.
    void keysOpenTheListMenu_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("active");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << 2 << "Remove";
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << 2 << "Remove";
        QTest::newRow("Shift+F10, empty list") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << 0
                                               << "Add files\u2026";
    }
    void keysOpenTheListMenu() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, rows);
        QFETCH(QString, active);
        addFiles(rows);
        QVERIFY(activate());
        list()->setFocus(Qt::TabFocusReason);
        QString seen = "no active entry";
        PopupDriver driver("the list's menu", [&](QMenu* menu) {
            if (menu->activeAction()) seen = menu->activeAction()->text();
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        // The Menu key reaches a widget as Qt's platforms send it: a key
        // press, then a context menu event of the keyboard's.
        QTest::keyClick(list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (key == Qt::Key_Menu) {
            QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            QApplication::sendEvent(list(), &menuEvent);
        }
        QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
        QCOMPARE(seen, active);
        QCOMPARE(w_->controls().lstFiles.listCount(), rows);
    }

    // The menu's first entry, chosen from the keyboard at once, removes the
    // row the keyboard is on, selected or not.
    void menuFromTheKeyboardRemovesTheCurrentRow() {
        addFiles(3);
        QVERIFY(activate());
        const std::u16string first = w_->controls().lstFiles.list(0);
        list()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list(), Qt::Key_Down);
        QTest::keyClick(list(), Qt::Key_Space, Qt::ControlModifier);  // unselects it, stays current
        QCOMPARE(list()->currentRow(), 1);
        QVERIFY(w_->controls().lstFiles.selectedRows().empty());
        PopupDriver driver("the list's menu", [](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Return); });
        QTest::keyClick(list(), Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
        QCOMPARE(w_->controls().lstFiles.listCount(), 2);
        QCOMPARE(w_->controls().lstFiles.list(0), first);
    }

    // Delete and Backspace remove the current row when no row is selected,
    // as on first focus by Tab.
    void keysRemoveTheCurrentRow_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    }
    void keysRemoveTheCurrentRow() {
        QFETCH(int, key);
        addFiles(3);
        QVERIFY(activate());
        const std::u16string second = w_->controls().lstFiles.list(1);
        list()->setFocus(Qt::TabFocusReason);
        QCOMPARE(list()->currentRow(), 0);
        QVERIFY(w_->controls().lstFiles.selectedRows().empty());
        QTest::keyClick(list(), Qt::Key(key));
        QCOMPARE(w_->controls().lstFiles.listCount(), 2);
        QCOMPARE(w_->controls().lstFiles.list(0), second);
    }

    // Tab into the option buttons lands on the selected one, whichever the
    // program or the user selected.
    void tabLandsOnTheSelectedOption_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("arrow");  // towards another option
        QTest::addColumn<QString>("next");
        QTest::newRow("Compress Files") << "optCompress" << int(Qt::Key_Right) << "optTest";
        QTest::newRow("Decompress Files") << "optDecompress" << int(Qt::Key_Up) << "optCompress";
        QTest::newRow("List Information") << "optList" << int(Qt::Key_Up) << "optTest";
        QTest::newRow("Test Files") << "optTest" << int(Qt::Key_Left) << "optCompress";
    }
    void tabLandsOnTheSelectedOption() {
        QFETCH(QString, option);
        QFETCH(int, arrow);
        QFETCH(QString, next);
        QVERIFY(activate());
        widget<QRadioButton>(qPrintable(option))->setChecked(true);
        widget("chkBackups")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), option);
        // Arrows still move among all four, and Tab follows the selection.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(arrow));
        auto* moved = widget<QRadioButton>(qPrintable(next));
        QCOMPARE(QApplication::focusWidget(), moved);
        QVERIFY(moved->isChecked());
        widget("chkBackups")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), moved);
        // And on from there, out of the group, not to the next option.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(!qobject_cast<QRadioButton*>(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget()->objectName()));
    }

    // Return on the focused Compress button presses it, as Space does.
    void returnPressesCompress_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void returnPressesCompress() {
        QFETCH(int, key);
        addFiles(1);
        QVERIFY(activate());
        auto* button = widget<QPushButton>("cmdCompress");
        button->setFocus();
        QTest::keyClick(button, Qt::Key(key));
        QVERIFY2(log().contains("Finished all files"), qPrintable(log()));
    }

    // The list (also empty) and the log draw a frame round their view while
    // they have the focus, 3:1 at least against their background; none
    // without it.
    void focusFrames_data() {
        QTest::addColumn<QString>("object");
        QTest::newRow("empty list") << "lstFiles";
        QTest::newRow("log") << "rtbLog";
    }
    void focusFrames() {
        QFETCH(QString, object);
        QVERIFY(activate());
        auto* view = widget<QAbstractScrollArea>(qPrintable(object));
        const QColor base = view->palette().color(QPalette::Active, QPalette::Base);
        // Just outside the view's text, on each side.
        auto edges = [&] {
            const QImage image = view->grab().toImage();
            const QRect inner = view->viewport()->geometry();
            return QList<QColor>{QColor(image.pixel(inner.center().x(), inner.top() - 1)),
                                 QColor(image.pixel(inner.center().x(), inner.bottom() + 1)),
                                 QColor(image.pixel(inner.left() - 1, inner.center().y())),
                                 QColor(image.pixel(inner.right() + 1, inner.center().y()))};
        };
        widget("cmdCompress")->setFocus();
        QCOMPARE(edges(), QList<QColor>(4, base));
        view->setFocus(Qt::TabFocusReason);
        const QColor frame = morvel::qt::focusFrameColour(view->palette());
        QCOMPARE(edges(), QList<QColor>(4, frame));
        QVERIFY2(morvel::qt::contrastRatio(frame, base) >= 3.0,
                 qPrintable(QString("%1 on %2").arg(frame.name(), base.name())));
    }

    void contrastRatios_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same") << QColor(48, 140, 198) << QColor(48, 140, 198) << 1.0;
        QTest::newRow("the log's red on black") << QColor(210, 0, 0) << QColor(Qt::black) << 3.7;
    }
    void contrastRatios() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(morvel::qt::contrastRatio(a, b) - ratio) < 0.05,
                 qPrintable(QString::number(morvel::qt::contrastRatio(a, b))));
    }

    // A highlight too pale for the background gives way to the text colour.
    void focusFrameColourFallsBackToText() {
        QPalette palette;
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::Highlight, QColor(200, 220, 255));
        QCOMPARE(morvel::qt::focusFrameColour(palette), QColor(Qt::black));
        palette.setColor(QPalette::Highlight, QColor(0, 90, 180));
        QCOMPARE(morvel::qt::focusFrameColour(palette), QColor(0, 90, 180));
    }
};

int main(int argc, char** argv) {
    std::unique_ptr<PrivateBus> bus;
    if (qgetenv("QT_QPA_PLATFORM") == "xcb") bus = std::make_unique<PrivateBus>();
    QApplication app(argc, argv);
    AccessibilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "accessibility_test.moc"
