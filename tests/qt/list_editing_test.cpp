// Editing the file list through the real widgets: several rows selected by
// clicks, Delete and Backspace, the context menu and its entries, and the
// real file dialogs of Add files… and Add folder….
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "app/batch_run.h"
#include "app/form_table.h"
#include "app/qt/file_list_widget.h"
#include "modal_driver.h"
#include "popup_driver.h"
#include "window_fixture.h"

using morvel::testing::ModalDriver;
using morvel::testing::PopupDriver;
using morvel::testing::WindowDoubles;

namespace {

QStringList rowsOf(const QListWidget& list) {
    QStringList rows;
    for (int i = 0; i < list.count(); ++i) rows << list.item(i)->text();
    return rows;
}

// What the menu offers: each entry's text, and "-" after it when it cannot
// be chosen.
QStringList entriesOf(const QMenu& menu) {
    QStringList entries;
    for (const QAction* a : menu.actions()) entries << a->text() + (a->isEnabled() ? "" : "-");
    return entries;
}

// Counts the key presses of A that reach the window: a key its list took
// goes no further.
class KeyWatch final : public QObject {
public:
    KeyWatch(QWidget& window, int& count) : window_(window), count_(count) { window_.installEventFilter(this); }
    ~KeyWatch() override { window_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_A)
            ++count_;
        return false;
    }

private:
    QWidget& window_;
    int& count_;
};

}  // namespace

class ListEditingTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        doubles_ = {};
        window_ = morvel::testing::makeWindow(doubles_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        list_ = window_->widgets().lstFiles;
    }
    void cleanup() { window_.reset(); }

    void clicksSelectSeveralRowsAndKeysRemoveThem();
    void contextMenuOffersItsEntries();
    void contextMenuEntriesReachTheLogic();
    void aMenuEntryMayOutlastTheMenusDeadline();
    void addFilesAndFolderThroughTheRealDialogs();
    void ctrlASelectsEveryRowAndGoesNoFurther();
    void rightClickSelectsTheRowUnderItUnlessSelected();
    void restoreFromBackupPutsTheSelectedFilesBack();
    void packerOptionsDialogEditsTheOptions();

private:
    void fill(int n) {
        std::vector<std::u16string> rows;
        for (int i = 0; i < n; ++i) rows.push_back(u"r" + QString::number(i).toStdU16String());
        window_->controls().lstFiles.addItems(rows);
    }
    void click(int row, Qt::KeyboardModifiers modifiers = {}) {
        const QPoint at = list_->visualItemRect(list_->item(row)).center();
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, modifiers, at);
    }
    // Opens the context menu as a right-click on the list does, lets answer
    // act in it, and gives what it offered.
    QStringList openMenu(const std::function<void(QMenu*)>& answer, int deadlineMs = 20000) {
        QStringList offered;
        PopupDriver driver(
            QStringLiteral("the file list's menu"),
            [&](QMenu* menu) {
                offered = entriesOf(*menu);
                answer(menu);
            },
            deadlineMs);
        menuDriver_ = &driver;
        const QPoint at = list_->viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list_->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list_->viewport(), &event);
        menuDriver_ = nullptr;
        menuFailure_ = driver.failure();
        if (!menuFailure_.isEmpty()) qWarning("%s", qPrintable(menuFailure_));
        return offered;
    }
    // Chooses the entry as the user does: onto it, then Return.
    static std::function<void(QMenu*)> choose(morvel::form::ListMenuEntry entry) {
        return [text = QString::fromStdU16String(std::u16string(morvel::form::kListMenu[entry]))](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                if (a->text() == text) menu->setActiveAction(a);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        };
    }
    static void escape(QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); }

    WindowDoubles doubles_;
    QString menuFailure_;  // of the last openMenu()
    PopupDriver* menuDriver_ = nullptr;  // of the openMenu() in progress
    std::unique_ptr<morvel::qt::MainWindow> window_;
    morvel::qt::FileListWidget* list_ = nullptr;
};

// Click, Ctrl+click and Shift+click select as in any list; Delete takes out
// the selected rows, Backspace too; with nothing selected they do nothing.
void ListEditingTest::clicksSelectSeveralRowsAndKeysRemoveThem() {
    fill(7);
    click(1);
    click(3, Qt::ControlModifier);
    QCOMPARE(window_->controls().lstFiles.selectedRows(), (std::vector<std::int32_t>{1, 3}));
    click(5, Qt::ShiftModifier);
    QCOMPARE(window_->controls().lstFiles.selectedRows(), (std::vector<std::int32_t>{1, 3, 4, 5}));
    QTest::keyClick(list_, Qt::Key_Delete);
    QCOMPARE(rowsOf(*list_), (QStringList{"r0", "r2", "r6"}));
    click(0);
    click(2, Qt::ControlModifier);
    QTest::keyClick(list_, Qt::Key_Backspace);
    QCOMPARE(rowsOf(*list_), QStringList{"r2"});
    window_->controls().lstFiles.setListIndex(-1);
    QTest::keyClick(list_, Qt::Key_Delete);
    QCOMPARE(rowsOf(*list_), QStringList{"r2"});
    QVERIFY(doubles_.messages.empty());
}

// Remove, Clear list, Add files…, Add folder…, Restore from backup, Open
// containing folder, Packer options… and Packers at once in that order, ""
// for a separator; Remove, Clear list and Restore only when there is
// something to act on, Open containing folder with a current row.
void ListEditingTest::contextMenuOffersItsEntries() {
    const auto offered = [](const char* remove, const char* clear, const char* restore, const char* open) {
        return QStringList{remove, clear,  "Add files\u2026",      "Add folder\u2026", "", restore, open,
                           "",     "Packer options\u2026", "Packers at once"};
    };
    QCOMPARE(openMenu(escape), offered("Remove-", "Clear list-", "Restore from backup-", "Open containing folder-"));
    fill(2);
    QCOMPARE(openMenu(escape), offered("Remove-", "Clear list", "Restore from backup-", "Open containing folder-"));
    click(1);
    QCOMPARE(openMenu(escape), offered("Remove", "Clear list", "Restore from backup", "Open containing folder"));
    QCOMPARE(rowsOf(*list_), (QStringList{"r0", "r1"}));  // Escape chooses nothing
}

void ListEditingTest::contextMenuEntriesReachTheLogic() {
    using namespace morvel::form;
    fill(4);
    click(1);
    click(2, Qt::ControlModifier);
    openMenu(choose(kListRemove));
    QCOMPARE(rowsOf(*list_), (QStringList{"r0", "r3"}));
    openMenu(choose(kListClear));
    QCOMPARE(rowsOf(*list_), QStringList{});

    QTemporaryDir dir;
    QFile(dir.filePath("a.bin")).open(QIODevice::WriteOnly);
    doubles_.addAnswer = {dir.filePath("a.bin").toStdU16String(), dir.filePath("gone").toStdU16String()};
    openMenu(choose(kListAddFiles));
    QCOMPARE(rowsOf(*list_), QStringList{dir.filePath("a.bin")});
    QCOMPARE(doubles_.openFilters,
             std::vector<std::u16string>{u"All Files|*|Programs and libraries (*.exe;*.dll;*.ocx;*.sys;*.scr;*.cpl)|"
                                         u"*.exe;*.dll;*.ocx;*.sys;*.scr;*.cpl"});
    doubles_.folderAnswer = dir.path().toStdU16String();
    openMenu(choose(kListAddFolder));
    QCOMPARE(rowsOf(*list_), (QStringList{dir.filePath("a.bin"), dir.filePath("a.bin")}));
    // Each dialog opened where the one before it was used.
    QCOMPARE(doubles_.addFolders, (std::vector<std::u16string>{u"", dir.path().toStdU16String()}));

    // The current row's file goes to the file manager.
    click(1);
    openMenu(choose(kListOpenFolder));
    QCOMPARE(doubles_.shownInFolder, std::vector<std::u16string>{dir.filePath("a.bin").toStdU16String()});
}

// The menu's deadline is the menu's own: the chosen entry runs once the
// menu has closed, still inside the right-click's event, and may keep its
// dialog up longer than that.
void ListEditingTest::aMenuEntryMayOutlastTheMenusDeadline() {
    bool ran = false;
    bool settled = false;  // the driver finished or failed while the dialog was up
    morvel::qt::DialogOverrides overrides = morvel::testing::answeredBy(doubles_);
    overrides.openFiles = [&](const std::vector<morvel::controls::FileFilter>&, const std::u16string&) {
        ran = true;
        // The dialog stays up past the menu's deadline: its loop runs until
        // the menu's driver is done or has failed at its deadline.
        if (!menuDriver_) return std::vector<std::u16string>{};
        menuDriver_->passDeadline();
        QElapsedTimer hangGuard;
        hangGuard.start();
        while (!(settled = menuDriver_->done() || !menuDriver_->failure().isEmpty()) && hangGuard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return std::vector<std::u16string>{};
    };
    window_ = std::make_unique<morvel::qt::MainWindow>(std::move(overrides));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    list_ = window_->widgets().lstFiles;
    openMenu(choose(morvel::form::kListAddFiles));
    QVERIFY(ran);
    QVERIFY2(settled, "the menu's driver neither finished nor failed within 60 s of the dialog");
    QVERIFY2(menuFailure_.isEmpty(), qPrintable(menuFailure_));
}

// The real dialogs: several files at once, and a folder walked with its
// subfolders as the check box says; each answered from inside its loop.
void ListEditingTest::addFilesAndFolderThroughTheRealDialogs() {
    window_.reset();
    morvel::qt::DialogOverrides overrides;
    overrides.messageBox = [this](const std::u16string& text, const std::u16string&, std::uint32_t) {
        doubles_.messages.push_back({text, {}, 0});
    };
    overrides.endProgram = [] {};
    window_ = std::make_unique<morvel::qt::MainWindow>(std::move(overrides));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    list_ = window_->widgets().lstFiles;

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("sub"));
    for (const char* name : {"a.bin", "b.bin", "sub/c.bin"})
        QVERIFY(QFile(dir.filePath(name)).open(QIODevice::WriteOnly));

    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QStringList filters;
    QStringList secondPatterns;  // what the dialog lists by with the second filter chosen
    // Typed, as the user would: selectFile() leaves alone a name field that
    // has the focus, which it has once the dialog is up.
    auto typeAndAccept = [&](const QString& typed) {
        return [&, typed](QFileDialog* d) {
            mode = d->fileMode();
            filters = d->nameFilters();
            if (auto* model = d->findChild<QFileSystemModel*>(); model && filters.size() > 1) {
                d->selectNameFilter(filters[1]);
                secondPatterns = model->nameFilters();
                d->selectNameFilter(filters[0]);
            }
            d->setDirectory(dir.path());
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY2(name, "the file dialog has no name field");
            name->setText(typed);
            QMetaObject::invokeMethod(d, "accept");
        };
    };
    {
        ModalDriver<QFileDialog> driver(QStringLiteral("the dialog of Add files"),
                                        typeAndAccept(QStringLiteral("\"b.bin\" \"a.bin\"")));
        openMenu(choose(morvel::form::kListAddFiles));
        QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    }
    QCOMPARE(mode, QFileDialog::ExistingFiles);
    // All files first: here programs have no extension.
    QCOMPARE(filters,
             (QStringList{"All Files (*)", "Programs and libraries (*.exe *.dll *.ocx *.sys *.scr *.cpl)"}));
    QCOMPARE(secondPatterns, (QStringList{"*.exe", "*.dll", "*.ocx", "*.sys", "*.scr", "*.cpl"}));
    QCOMPARE(rowsOf(*list_), (QStringList{dir.filePath("b.bin"), dir.filePath("a.bin")}));

    window_->controls().lstFiles.clear();
    window_->controls().chkSubfolders.setValue(1);
    {
        ModalDriver<QFileDialog> driver(QStringLiteral("the dialog of Add folder"), typeAndAccept(dir.path()));
        openMenu(choose(morvel::form::kListAddFolder));
        QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    }
    QCOMPARE(mode, QFileDialog::Directory);
    QStringList rows = rowsOf(*list_);
    rows.sort();
    QCOMPARE(rows, (QStringList{dir.filePath("a.bin"), dir.filePath("b.bin"), dir.filePath("sub/c.bin")}));

    QString startedIn;
    {
        ModalDriver<QFileDialog> driver(QStringLiteral("the dialog of Add files"), [&](QFileDialog* d) {
            startedIn = d->directory().path();
            d->reject();
        });
        openMenu(choose(morvel::form::kListAddFiles));
        QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    }
    QCOMPARE(rowsOf(*list_).size(), 3);  // a cancel adds nothing
    QCOMPARE(startedIn, dir.path());     // where Add folder… was used
    QVERIFY(doubles_.messages.empty());
}

// Ctrl+A selects every row and keeps the current one; the key stops at the
// list, so that nothing else in the window (a shortcut, a parent) acts on it.
void ListEditingTest::ctrlASelectsEveryRowAndGoesNoFurther() {
    fill(5);
    click(3);
    int beyond = 0;
    KeyWatch watch(*window_, beyond);
    QTest::keyClick(list_, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(window_->controls().lstFiles.selectedRows(), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    QCOMPARE(list_->currentRow(), 3);
    QCOMPARE(beyond, 0);
}

// A right-click on a row that is not selected selects it alone; on a
// selected row, below the last, or with Ctrl or Shift held, the selection
// stays. Remove in the menu it opens then takes out what is selected. The
// click comes to the window as the system's does, which opens the menu on
// the press.
void ListEditingTest::rightClickSelectsTheRowUnderItUnlessSelected() {
    struct Case {
        const char* what;
        int target;  // -1: below the last row
        Qt::KeyboardModifiers keys;
        QStringList left;
    };
    const Case cases[] = {
        {"a row not selected", 2, {}, {"r0", "r1", "r3", "r4"}},
        {"a selected row", 3, {}, {"r0", "r2", "r4"}},
        {"below the last row", -1, {}, {"r0", "r2", "r4"}},
        {"a row not selected, with Ctrl", 2, Qt::ControlModifier, {"r0", "r2", "r4"}},
        {"a row not selected, with Shift", 2, Qt::ShiftModifier, {"r0", "r2", "r4"}},
    };
    for (const Case& c : cases) {
        window_->controls().lstFiles.clear();
        fill(5);
        click(1);
        click(3, Qt::ControlModifier);
        QPoint at = list_->visualItemRect(list_->item(c.target < 0 ? 4 : c.target)).center();
        if (c.target < 0) at.ry() += 3 * list_->visualItemRect(list_->item(4)).height();
        QVERIFY2((c.target < 0) == !list_->indexAt(at).isValid(), c.what);
        PopupDriver driver(QStringLiteral("the file list's menu"), choose(morvel::form::kListRemove));
        QTest::mouseClick(window_->windowHandle(), Qt::RightButton, c.keys,
                          list_->viewport()->mapTo(window_.get(), at));
        QVERIFY2(driver.failure().isEmpty(), qPrintable(QString(c.what) + ": " + driver.failure()));
        QVERIFY2(rowsOf(*list_) == c.left, qPrintable(QString(c.what) + ": " + rowsOf(*list_).join(' ')));
    }
}

// Restore from backup acts on the selected rows: the file takes its
// backup's bytes, a row without one gets its red line.
void ListEditingTest::restoreFromBackupPutsTheSelectedFilesBack() {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("a.exe", "packed");
    write("a.exe.bak", "original");
    write("b.exe", "no backup");
    window_->controls().lstFiles.addItems(
        {dir.filePath("a.exe").toStdU16String(), dir.filePath("b.exe").toStdU16String()});
    click(0);
    click(1, Qt::ControlModifier);
    openMenu(choose(morvel::form::kListRestore));
    QFile a(dir.filePath("a.exe"));
    QVERIFY(a.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), QByteArray("original"));
    const QString log = window_->widgets().rtbLog->toPlainText();
    QVERIFY2(log.contains("Restored " + dir.filePath("a.exe") + " from " + dir.filePath("a.exe.bak")), qPrintable(log));
    QVERIFY2(log.contains("No backup copy of " + dir.filePath("b.exe") + " to restore from"), qPrintable(log));
}

// The real dialog: its title, its note, its line holding the options in
// use; OK takes the line, Cancel keeps what was there.
void ListEditingTest::packerOptionsDialogEditsTheOptions() {
    window_->logic().run().setExtraOptions(u"--lzma");
    QString title, note, opened;
    const auto answer = [&](const QString& typed, bool ok) {
        return [&, typed, ok](QDialog* d) {
            title = d->windowTitle();
            if (auto* label = d->findChild<QLabel*>()) note = label->text();
            auto* line = d->findChild<QLineEdit*>(QStringLiteral("packerOptionsLine"));
            QVERIFY2(line, "the dialog has no line");
            opened = line->text();
            QVERIFY2(line->hasFocus(), "the line has not the focus");
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(line, typed);
            QTest::keyClick(line, ok ? Qt::Key_Return : Qt::Key_Escape);
        };
    };
    {
        ModalDriver<QDialog> driver(QStringLiteral("the dialog of Packer options"),
                                    answer(QStringLiteral("--force \"a b\""), true));
        openMenu(choose(morvel::form::kListPackerOptions));
        QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    }
    QCOMPARE(title, QStringLiteral("Packer options"));
    QCOMPARE(note, QString::fromStdU16String(std::u16string(morvel::form::kPackerOptionsNote)));
    QCOMPARE(opened, QStringLiteral("--lzma"));
    QVERIFY(window_->logic().run().extraOptions() == u"--force \"a b\"");
    {
        ModalDriver<QDialog> driver(QStringLiteral("the dialog of Packer options"),
                                    answer(QStringLiteral("-x"), false));
        openMenu(choose(morvel::form::kListPackerOptions));
        QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    }
    QCOMPARE(opened, QStringLiteral("--force \"a b\""));
    QVERIFY(window_->logic().run().extraOptions() == u"--force \"a b\"");
}

QTEST_MAIN(ListEditingTest)
#include "list_editing_test.moc"
