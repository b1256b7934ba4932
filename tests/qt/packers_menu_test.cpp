// The "Packers at once" submenu of the file list through the real menu:
// its entries, the check mark a screen reader reads, and a choice that the
// close saves.
#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "app/form_table.h"
#include "app/qt/file_list_widget.h"
#include "platform/program_folder.h"
#include "platform/usable_cores.h"
#include "popup_driver.h"
#include "settings/modINIHandling.h"
#include "window_fixture.h"

using morvel::testing::PopupDriver;
using morvel::testing::WindowDoubles;

namespace {

const QString kSubmenu = QString::fromStdU16String(std::u16string(morvel::form::kListMenu[morvel::form::kListPackers]));

QString perCore() { return QStringLiteral("One per core (%1)").arg(morvel::platform::usableCores()); }

// The submenu's entries as a screen reader has them: the name, and "*"
// after it for a checked one; "?" for an entry that is not checkable.
QStringList readOut(QMenu& submenu) {
    QStringList read;
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(&submenu);
    if (!menu) return {QStringLiteral("no accessible menu")};
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface* item = menu->child(i);
        const QAccessible::State state = item->state();
        read << item->text(QAccessible::Name) + (state.checkable ? "" : "?") + (state.checked ? "*" : "");
    }
    return read;
}

QAction* entryOf(QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->text() == text) return a;
    return nullptr;
}

}  // namespace

class PackersMenuTest : public QObject {
    Q_OBJECT

private slots:
    // The settings the close saves go to a folder of the test's own.
    void init() {
        QVERIFY(folder_.isValid());
        morvel::platform::setProgramFolderForTesting(folder_.path().toStdU16String());
        QFile::remove(folder_.filePath(QStringLiteral("Settings.ini")));
        doubles_ = {};
        startWindow();
    }
    void cleanup() {
        window_.reset();
        morvel::platform::setProgramFolderForTesting(std::nullopt);
    }

    void entriesShowTheSettingInForce();
    void choosingAnEntryIsSavedAtClose();

private:
    // The window as the program starts it: its settings loaded, then shown.
    void startWindow() {
        window_ = morvel::testing::makeWindow(doubles_);
        window_->load();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    // Opens the list's context menu as a right-click does and lets answer
    // act in the submenu, opened as the keyboard opens it; the entries it
    // offered, as read out.
    QStringList inSubmenu(const std::function<void(QMenu*)>& answer) {
        QStringList offered;
        QString trouble;
        PopupDriver driver(QStringLiteral("the file list's menu"), [&](QMenu* menu) {
            QAction* packers = entryOf(*menu, kSubmenu);
            if (!packers || !packers->menu() || !packers->isEnabled()) {
                trouble = QStringLiteral("no enabled \"Packers at once\" entry");
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
            menu->setActiveAction(packers);
            if (!packers->menu()->isVisible()) QTest::keyClick(menu, Qt::Key_Right);
            if (!packers->menu()->isVisible()) {
                trouble = QStringLiteral("the submenu did not open");
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
            offered = readOut(*packers->menu());
            answer(packers->menu());
        });
        auto* list = window_->widgets().lstFiles;
        const QPoint at = list->viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &event);
        // Whatever is left open past the answer is closed by the driver.
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (!trouble.isEmpty()) return {trouble};
        if (!driver.failure().isEmpty()) return {driver.failure()};
        return offered;
    }
    static std::function<void(QMenu*)> choose(const QString& text) {
        return [text](QMenu* submenu) {
            if (QAction* a = entryOf(*submenu, text)) submenu->setActiveAction(a);
            QTest::keyClick(submenu, Qt::Key_Return);
        };
    }
    static void escape(QMenu* submenu) {
        QTest::keyClick(submenu, Qt::Key_Escape);
        if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
    }

    QTemporaryDir folder_;
    WindowDoubles doubles_;
    std::unique_ptr<morvel::qt::MainWindow> window_;
};

// 1, 2, 4, 8 and one per core, each a checkable entry and the setting in
// force checked; a setting from the file that is none of them shows as an
// entry of its own.
void PackersMenuTest::entriesShowTheSettingInForce() {
    QCOMPARE(inSubmenu(escape), (QStringList{"1*", "2", "4", "8", perCore()}));
    window_.reset();
    morvel::modINIHandling::WriteINI(u"General", u"Packers", u"3");
    startWindow();
    QCOMPARE(inSubmenu(escape), (QStringList{"1", "2", "3*", "4", "8", perCore()}));
    QCOMPARE(window_->logic().packersSetting(), 3);
}

// The chosen entry is checked the next time, given to the next run, and
// saved at close.
void PackersMenuTest::choosingAnEntryIsSavedAtClose() {
    inSubmenu(choose(QStringLiteral("4")));
    QCOMPARE(window_->logic().packersSetting(), 4);
    QCOMPARE(inSubmenu(choose(perCore())), (QStringList{"1", "2", "4*", "8", perCore()}));
    QCOMPARE(inSubmenu(escape), (QStringList{"1", "2", "4", "8", perCore() + "*"}));
    QVERIFY(window_->close());
    QCOMPARE(morvel::modINIHandling::ReadINI(u"General", u"Packers", u"?"), std::u16string(u"0"));
}

QTEST_MAIN(PackersMenuTest)
#include "packers_menu_test.moc"
