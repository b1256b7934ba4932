// The log's context menu through the real widgets: what it offers, Copy
// and Select all, Clear log, and Save log as… with the real save dialog.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "app/form_table.h"
#include "app/log.h"
#include "modal_driver.h"
#include "popup_driver.h"
#include "window_fixture.h"

using morvel::testing::ModalDriver;
using morvel::testing::PopupDriver;
using morvel::testing::WindowDoubles;

namespace {

// Each entry's text, "-" after it when it cannot be chosen; "" a separator.
QStringList entriesOf(const QMenu& menu) {
    QStringList entries;
    for (const QAction* a : menu.actions()) entries << a->text() + (a->isEnabled() ? "" : "-");
    return entries;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace

class LogMenuTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        doubles_ = {};
        window_ = morvel::testing::makeWindow(doubles_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        log_ = window_->widgets().rtbLog;
    }
    void cleanup() { window_.reset(); }

    void menuOffersItsEntries();
    void selectAllAndCopy();
    void clearLogEmptiesIt();
    void saveLogAsWritesTheLog();
    void saveLogAsThroughTheRealDialog();

private:
    void addLog(const std::u16string& text) { window_->logic().AddLog(text, morvel::clrWhite); }
    // Opens the log's menu as a right-click does, lets answer act in it,
    // and gives what it offered.
    QStringList openMenu(const std::function<void(QMenu*)>& answer) {
        QStringList offered;
        PopupDriver driver(QStringLiteral("the log's menu"), [&](QMenu* menu) {
            offered = entriesOf(*menu);
            answer(menu);
        });
        const QPoint at = log_->viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, log_->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(log_->viewport(), &event);
        if (!driver.failure().isEmpty()) qWarning("%s", qPrintable(driver.failure()));
        [&] { QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure())); }();
        return offered;
    }
    // Chooses the entry as the user does: onto it, then Return.
    static std::function<void(QMenu*)> choose(morvel::form::LogMenuEntry entry) {
        return [text = QString::fromStdU16String(std::u16string(morvel::form::kLogMenu[entry]))](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                if (a->text() == text) menu->setActiveAction(a);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        };
    }
    static void escape(QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); }

    WindowDoubles doubles_;
    std::unique_ptr<morvel::qt::MainWindow> window_;
    QTextEdit* log_ = nullptr;
};

// Copy only with a selection; a separator before Clear log.
void LogMenuTest::menuOffersItsEntries() {
    addLog(u"one line");
    QCOMPARE(openMenu(escape), (QStringList{"Copy-", "Select all", "", "Clear log", "Save log as\u2026"}));
    openMenu(choose(morvel::form::kLogSelectAll));
    QCOMPARE(openMenu(escape), (QStringList{"Copy", "Select all", "", "Clear log", "Save log as\u2026"}));
}

void LogMenuTest::selectAllAndCopy() {
    addLog(u"first");
    addLog(u"second");
    QGuiApplication::clipboard()->clear();
    openMenu(choose(morvel::form::kLogSelectAll));
    QVERIFY(log_->textCursor().hasSelection());
    openMenu(choose(morvel::form::kLogCopy));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first\nsecond\n"));
}

// Cleared, the log takes the next line at its top, in its colour.
void LogMenuTest::clearLogEmptiesIt() {
    addLog(u"before");
    openMenu(choose(morvel::form::kLogClear));
    QCOMPARE(log_->toPlainText(), QString());
    window_->logic().AddLog(u"after", morvel::clrRed);
    openMenu(escape);  // the widget shows every change by now
    QCOMPARE(log_->toPlainText(), QStringLiteral("after\n"));
    QTextCursor cursor(log_->document());
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(210, 0, 0));
    QCOMPARE(cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

void LogMenuTest::saveLogAsWritesTheLog() {
    QTemporaryDir dir;
    addLog(u"caf\u00e9");
    addLog(u"second");
    doubles_.saveAnswer = dir.filePath("saved.txt").toStdU16String();
    openMenu(choose(morvel::form::kLogSaveAs));
    QCOMPARE(doubles_.saveNames, std::vector<std::u16string>{u"Morvel log.txt"});
    QCOMPARE(doubles_.saveFilters, std::vector<std::u16string>{u"Text files (*.txt)|*.txt|All Files|*"});
    QCOMPARE(contentOf(dir.filePath("saved.txt")), QByteArray("caf\xc3\xa9\nsecond\n"));
    QVERIFY(doubles_.messages.empty());
}

// The real dialog: a save dialog with the name offered and the filters in
// their order; the file typed is the one written.
void LogMenuTest::saveLogAsThroughTheRealDialog() {
    window_.reset();
    morvel::qt::DialogOverrides overrides = morvel::testing::answeredBy(doubles_);
    overrides.saveFile = {};
    window_ = std::make_unique<morvel::qt::MainWindow>(std::move(overrides));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    log_ = window_->widgets().rtbLog;
    addLog(u"a line");

    QTemporaryDir dir;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString offeredName;
    QStringList filters;
    {
        ModalDriver<QFileDialog> driver(QStringLiteral("the save dialog"), [&](QFileDialog* d) {
            mode = d->acceptMode();
            filters = d->nameFilters();
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY2(name, "the file dialog has no name field");
            offeredName = name->text();
            d->setDirectory(dir.path());
            name->setText(dir.filePath("mine.txt"));
            QMetaObject::invokeMethod(d, "accept");
        });
        openMenu(choose(morvel::form::kLogSaveAs));
        QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    }
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(offeredName, QStringLiteral("Morvel log.txt"));
    QCOMPARE(filters, (QStringList{"Text files (*.txt)", "All Files (*)"}));
    QCOMPARE(contentOf(dir.filePath("mine.txt")), QByteArray("a line\n"));
    QVERIFY(doubles_.messages.empty());
}

QTEST_MAIN(LogMenuTest)
#include "log_menu_test.moc"
