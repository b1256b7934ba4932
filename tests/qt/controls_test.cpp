// The Qt widgets behind the control interfaces as the user works them:
// clicks, keys, focus, the real dialogs. What the adapters promise the
// logic is the shared contract suite's part (control_contracts_test.cpp).
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include "modal_driver.h"
#include "shown_row.h"
#include "window_fixture.h"

using morvel::testing::WindowDoubles;

namespace {

}  // namespace

class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { window_ = morvel::testing::makeWindow(doubles_); }
    void cleanup() { window_.reset(); }

    void checkBoxStates_data();
    void checkBoxStates();
    void userClickLeavesGreyForGood();
    void optionGroup();
    void comboIndexAfterTyping_data();
    void comboIndexAfterTyping();
    void comboPickAfterTyping();
    void listBoxRowsAndSelection();
    void rowResultIsPaintedAtOnce();
    void everyMarkLooksItsOwn();
    void packerPathIsLockedButCopyable();
    void dialogAnsweredInsideItsOwnLoop();
    void realMessageBox();
    void realFileDialog_data();
    void realFileDialog();

private:
    WindowDoubles doubles_;
    std::unique_ptr<morvel::qt::MainWindow> window_;
};

void ControlsTest::checkBoxStates_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("qtState");
    QTest::newRow("unchecked") << 0 << int(Qt::Unchecked);
    QTest::newRow("checked") << 1 << int(Qt::Checked);
    QTest::newRow("grey") << 2 << int(Qt::PartiallyChecked);
}

// Each program state shows as the matching Qt state and reads back the
// same, from any state before.
void ControlsTest::checkBoxStates() {
    QFETCH(int, value);
    QFETCH(int, qtState);
    auto& box = window_->controls().chkBackups;
    auto* widget = window_->findChild<QCheckBox*>("chkBackups");
    for (int before : {0, 1, 2}) {
        box.setValue(std::int16_t(before));
        box.setValue(std::int16_t(value));
        QCOMPARE(int(widget->checkState()), qtState);
        QCOMPARE(box.value(), std::int16_t(value));
    }
}

// Grey comes only from the program; a click on a grey box checks it, and
// from then on clicks toggle between unchecked and checked.
void ControlsTest::userClickLeavesGreyForGood() {
    auto& box = window_->controls().chkSubfolders;
    auto* widget = window_->findChild<QCheckBox*>("chkSubfolders");
    box.setValue(2);
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(widget, Qt::LeftButton);
        seen << QString::number(box.value());
    }
    QCOMPARE(seen, QStringList({"1", "0", "1", "0"}));

    box.setValue(0);
    QTest::mouseClick(widget, Qt::LeftButton);
    QCOMPARE(box.value(), std::int16_t(1));
}

// The user's click selects one option and clears the others, also after
// the program selected one.
void ControlsTest::optionGroup() {
    const auto& c = window_->controls();
    auto selected = [&c] {
        QString s;
        s += c.optCompress.value() ? 'C' : '-';
        s += c.optTest.value() ? 'T' : '-';
        s += c.optDecompress.value() ? 'D' : '-';
        s += c.optList.value() ? 'L' : '-';
        return s;
    };
    c.optList.setValue(true);
    QTest::mouseClick(window_->findChild<QWidget*>("optTest"), Qt::LeftButton);
    QCOMPARE(selected(), QStringLiteral("-T--"));
    QTest::mouseClick(window_->findChild<QWidget*>("optDecompress"), Qt::LeftButton);
    QCOMPARE(selected(), QStringLiteral("--D-"));
}

void ControlsTest::comboIndexAfterTyping_data() {
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("typed");  // "\b" is Backspace
    QTest::addColumn<QString>("text");
    QTest::newRow("new text over an entry") << "cboCompression" << 4 << "x" << "5x";
    QTest::newRow("text that reads like an entry") << "cboCompression" << 9 << "\b\b\b\b3" << "3";
    QTest::newRow("prefix of an entry, no completion") << "cboCompression" << -1 << "Be" << "Be";
    QTest::newRow("other case of an entry") << "cboCompression" << 0 << "\bbest" << "best";
    QTest::newRow("silence, empty before") << "cboSilence" << -1 << "None" << "None";
    QTest::newRow("silence, entry before") << "cboSilence" << 2 << " more" << "Error (Silence errors) more";
}

// Typed text is never taken for an entry: the index is -1 and the text is
// what was typed, also after Return and after the focus has moved on. Keys
// go where the platform sends them: to the combo box, which has the focus.
void ControlsTest::comboIndexAfterTyping() {
    QFETCH(QString, combo);
    QFETCH(int, before);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    const auto& c = window_->controls();
    auto& box = combo == "cboSilence" ? c.cboSilence : c.cboCompression;
    auto* widget = window_->findChild<QComboBox*>(combo);
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    box.setListIndex(std::int16_t(before));
    widget->setFocus();
    QCOMPARE(QApplication::focusWidget(), widget);
    widget->lineEdit()->end(false);
    for (QChar ch : typed) {
        if (ch == '\b')
            QTest::keyClick(widget, Qt::Key_Backspace);
        else
            QTest::keyClicks(widget, QString(ch));
    }
    QCOMPARE(box.listIndex(), std::int16_t(-1));
    QCOMPARE(QString::fromStdU16String(box.text()), text);
    QTest::keyClick(widget, Qt::Key_Return);
    QCOMPARE(box.listIndex(), std::int16_t(-1));
    QCOMPARE(QString::fromStdU16String(box.text()), text);
    window_->findChild<QWidget*>("cmdCompress")->setFocus();
    QVERIFY(!widget->hasFocus());
    QCOMPARE(box.listIndex(), std::int16_t(-1));
    QCOMPARE(QString::fromStdU16String(box.text()), text);
    QCOMPARE(box.listCount(), widget->count());
    QCOMPARE(widget->count(), combo == "cboSilence" ? 4 : 11);  // nothing was added
}

// Picking an entry after typing selects it again, with the keyboard or from
// the list.
void ControlsTest::comboPickAfterTyping() {
    auto& box = window_->controls().cboCompression;
    auto* widget = window_->findChild<QComboBox*>("cboCompression");
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    box.setListIndex(3);
    widget->setFocus();
    QTest::keyClicks(widget, "7");
    QCOMPARE(box.listIndex(), std::int16_t(-1));
    QTest::keyClick(widget, Qt::Key_Down);
    QCOMPARE(box.listIndex(), std::int16_t(0));
    QCOMPARE(box.text(), std::u16string(u"1"));
    QTest::keyClicks(widget, "0");
    QCOMPARE(box.listIndex(), std::int16_t(-1));
    widget->showPopup();
    QAbstractItemView* view = widget->view();
    view->setCurrentIndex(view->model()->index(9, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(box.listIndex(), std::int16_t(9));
    QCOMPARE(box.text(), std::u16string(u"Best"));
}

// The selected row is the one the widget shows selected, and the one the
// user picked.
void ControlsTest::listBoxRowsAndSelection() {
    auto& list = window_->controls().lstFiles;
    auto* widget = window_->findChild<QListWidget*>("lstFiles");
    list.addItems({u"/b/zeta", u"/a/alpha", u"/c/\xFFFD\U0001F600"});
    QCOMPARE(widget->count(), 3);
    QCOMPARE(widget->item(2)->text(), QString::fromStdU16String(u"/c/\xFFFD\U0001F600"));
    list.setListIndex(2);
    QVERIFY(widget->item(2)->isSelected());
    list.setListIndex(-1);
    QVERIFY(widget->selectedItems().isEmpty());
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(widget->item(1)).center());
    QCOMPARE(list.listIndex(), 1);
}

// A result is painted on its row at once, and no row changes its size for
// it, however long its name.
void ControlsTest::rowResultIsPaintedAtOnce() {
    auto& list = window_->controls().lstFiles;
    auto* widget = window_->findChild<QListWidget*>("lstFiles");
    list.addItems({u"/a/first", u"/a/second" + std::u16string(300, u'x'), u"/a/third"});
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // The view is not told of a result: the size it has for a row must stay
    // the row's size.
    const auto sizes = [&] {
        QList<QSize> sizes;
        for (int row = 0; row < 3; ++row) sizes << widget->sizeHintForIndex(widget->model()->index(row, 0));
        return sizes;
    };
    const QList<QSize> before = sizes();
    const auto shownWithMarkGreen = [&](int row) { return morvel::testing::rowShowsColour(*widget, row); };
    QVERIFY(!shownWithMarkGreen(0));
    list.setRowResult(0, morvel::controls::RowMark::Done, u"Done");
    list.setRowResult(1, morvel::controls::RowMark::Done, u"Done");
    QTRY_VERIFY2_WITH_TIMEOUT(shownWithMarkGreen(0), "the Done mark shown on its row", 5000);
    QVERIFY(!shownWithMarkGreen(2));
    QCOMPARE(sizes(), before);
    QCOMPARE(widget->item(0)->toolTip(), QStringLiteral("Done"));

    // Cleared all at once, as a run starts: the marks go from the screen,
    // and the rows keep their sizes.
    QTRY_VERIFY2_WITH_TIMEOUT(shownWithMarkGreen(1), "the Done mark shown on the second row", 5000);
    list.clearRowResults();
    QTRY_VERIFY2_WITH_TIMEOUT(!shownWithMarkGreen(0) && !shownWithMarkGreen(1), "the cleared marks gone", 5000);
    QCOMPARE(sizes(), before);
    QCOMPARE(widget->item(0)->toolTip(), QString());
}

// Each result has a mark of its own, in its colour: a disc with a sign.
void ControlsTest::everyMarkLooksItsOwn() {
    using morvel::controls::RowMark;
    const std::pair<RowMark, QColor> marks[] = {
        {RowMark::Done, QColor(0, 150, 0)},       {RowMark::Refused, QColor(215, 130, 0)},
        {RowMark::Failed, QColor(210, 0, 0)},     {RowMark::Skipped, QColor(128, 128, 128)},
        {RowMark::Stopped, QColor(40, 60, 180)},  {RowMark::LeftAsItIs, QColor(0, 140, 150)},
        {RowMark::Running, QColor(140, 50, 170)},
    };
    auto& list = window_->controls().lstFiles;
    auto* widget = window_->findChild<QListWidget*>("lstFiles");
    std::vector<std::u16string> rows(std::size(marks) + 1, u"/a/file");
    list.addItems(rows);
    QList<QImage> images;
    for (int row = 0; row < static_cast<int>(std::size(marks)); ++row) {
        list.setRowResult(row, marks[row].first, u"tip");
        const QImage image = widget->item(row)->icon().pixmap(16, 16).toImage();
        QVERIFY2(!image.isNull(), qPrintable(QString("no mark for result %1").arg(row)));
        QCOMPARE(image.pixelColor(8, 2), marks[row].second);
        for (int earlier = 0; earlier < images.size(); ++earlier)
            QVERIFY2(image != images[earlier], qPrintable(QString("results %1 and %2 look the same").arg(earlier).arg(row)));
        images << image;
    }
    list.setRowResult(static_cast<int>(std::size(marks)), RowMark::None, u"");
    QVERIFY(widget->item(static_cast<int>(std::size(marks)))->icon().isNull());
}

// The user can select and copy the packer path but not change it; the
// program sets it.
void ControlsTest::packerPathIsLockedButCopyable() {
    auto& path = window_->controls().txtUPXSource;
    auto* edit = window_->findChild<QLineEdit*>("txtUPXSource");
    path.setText(u"/opt/packer/upx");
    edit->setFocus();
    QTest::keyClicks(edit, "typed");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(path.text(), std::u16string(u"/opt/packer/upx"));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit->selectedText(), QStringLiteral("/opt/packer/upx"));
    QApplication::clipboard()->clear();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("/opt/packer/upx"));
}

// A dialog that runs pending events while it shows, once it is already the
// active modal widget, as a style or platform plugin may: an answer given
// then would come before the dialog's own loop and leave that loop running
// for good.
namespace {
class RunsEventsWhileShowing : public QDialog {
public:
    void setVisible(bool visible) override {
        QDialog::setVisible(visible);
        if (!visible) return;
        QThread::msleep(30);  // the driver's poll is due by now
        QCoreApplication::processEvents();
    }
};
}  // namespace

// The answer waits for the dialog's loop, so exec() returns with it.
void ControlsTest::dialogAnsweredInsideItsOwnLoop() {
    RunsEventsWhileShowing dialog;
    morvel::testing::ModalDriver<QDialog> driver(QStringLiteral("the dialog"), [](QDialog* d) { d->accept(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
}

// The real message box: the text and title as given, the stop icon for
// style 0x10 and one OK button; it returns once closed.
void ControlsTest::realMessageBox() {
    QWidget owner;
    morvel::qt::QtMessageBox messageBox(owner, {});
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    morvel::testing::ModalDriver<QMessageBox> driver(QStringLiteral("the message box"), [&](QMessageBox* box) {
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        buttons.clear();
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        box->button(QMessageBox::Ok)->click();
    });
    messageBox.show(u"Cannot find the uxp.exe - cannot continue with compression.", u"Error!", 0x10);
    QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    QCOMPARE(text, QStringLiteral("Cannot find the uxp.exe - cannot continue with compression."));
    QCOMPARE(title, QStringLiteral("Error!"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons.size(), 1);
}

void ControlsTest::realFileDialog_data() {
    QTest::addColumn<bool>("choose");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

// The real file dialog offers the packer's name first and all files second,
// opens in the folder it is given, and gives the chosen full path or,
// cancelled, nothing.
void ControlsTest::realFileDialog() {
    QFETCH(bool, choose);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("other"));
    QFile packer(dir.filePath("upx"));
    QVERIFY(packer.open(QIODevice::WriteOnly));
    packer.close();
    QWidget owner;
    morvel::qt::QtFileOpenDialog dialog(owner, {});
    QStringList filters;
    QString shown;
    QString startedIn;
    const QString startFolder = choose ? dir.path() : dir.filePath("other");
    morvel::testing::ModalDriver<QFileDialog> driver(QStringLiteral("the file dialog"), [&](QFileDialog* d) {
        if (startedIn.isEmpty()) startedIn = d->directory().absolutePath();
        filters = d->nameFilters();
        shown = d->selectedNameFilter();
        if (choose) {
            // Typed, as the user would: selectFile() leaves alone a name
            // field that has the focus, which it has once the dialog is up.
            d->setDirectory(dir.path());
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY2(name, "the file dialog has no name field");
            name->setText(QStringLiteral("upx"));
            QMetaObject::invokeMethod(d, "accept");
        } else {
            d->reject();
        }
    });
    const std::u16string got =
        dialog.showOpen({{u"All UPX Executables", u"upx"}, {u"All Files", u"*"}}, startFolder.toStdU16String());
    QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    QCOMPARE(startedIn, startFolder);
    QCOMPARE(filters, (QStringList{"All UPX Executables (upx)", "All Files (*)"}));
    QCOMPARE(shown, QStringLiteral("All UPX Executables (upx)"));
    QCOMPARE(QString::fromStdU16String(got), choose ? packer.fileName() : QString());
}

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
