// Drops on the file list, through the list's real drop handling.
#include <QDragEnterEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <filesystem>
#include <fstream>

#include "platform/codepage.h"
#include "window_fixture.h"

namespace fs = std::filesystem;
using morvel::platform::fromAnsi;

namespace {

// Works on the raw bytes and never goes through a QString, so a name that is not valid UTF-8
// reaches the list unchanged: "bad\xff.exe" becomes "bad%FF.exe". The slash is excluded from
// encoding so the path keeps its parts.
QByteArray percentEncoded(const std::string& path) {
    return QByteArray::fromStdString(path).toPercentEncoding("/");
}

// Delivers a drop the way a file manager does: enter, move, drop.
void drop(QListWidget* list, QMimeData* data) {
    // An item view gets its drag and drop events on the viewport, not on the widget itself.
    QWidget* target = list->viewport();
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A drag refused on entering gets no move and no drop. The refusal is not reported, so callers
    // can tell only by the rows.
    if (!enter.isAccepted()) return;
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
}

void dropFiles(QListWidget* list, const std::vector<std::string>& paths) {
    QByteArray uris;
    for (const auto& p : paths) uris += "file://" + percentEncoded(p) + "\r\n";
    QMimeData data;
    data.setData("text/uri-list", uris);
    drop(list, &data);
}

// Table texts name bytes that are not UTF-8 as <FF>.
std::string bytes(const QString& s) {
    const std::string text = s.toStdString();
    std::string r;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 4, "<FF>") == 0) {
            r += '\xff';
            // Together with the loop's own step this passes the four characters of the mark: in
            // "bad<FF>.exe" the match at 3 continues at 7, the dot.
            i += 3;
        } else {
            r += text[i];
        }
    }
    return r;
}

QStringList rows(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// The stream is a temporary, so the file is written and closed when the statement ends.
void touch(const fs::path& p, const std::string& bytes = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

class DropIntakeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp_;
    // Declared before the window, so it is destroyed after it.
    morvel::testing::WindowDoubles doubles_;
    std::unique_ptr<morvel::qt::MainWindow> w_;
    fs::path d_;

    QListWidget* list() { return w_->findChild<QListWidget*>("lstFiles"); }
    // A final slash in rel is kept, which the row "A/" depends on.
    std::string p(const std::string& rel) const { return (d_ / rel).string(); }
    // Expected row text is made from the file's bytes with fromAnsi(), so names with the byte 0xFF
    // can be compared too.
    QString qp(const std::string& rel) const { return QString::fromStdU16String(fromAnsi(p(rel))); }

private slots:
    void init() {
        // QtTest calls init() before each data row, so every row starts with new files and an
        // empty list.
        tmp_ = std::make_unique<QTemporaryDir>();
        d_ = fs::path(tmp_->path().toStdString()) / "D";
        // The folder of the walk's example, and a few awkward neighbours.
        for (const char* f : {"A/a1", "A/a2", "A/S/s1", "A/S/T/t1", "A/U/u1", "A/.hidden", "one.txt", "two.bin",
                              "tool.sh", "blank name.exe", "bad\xff.exe"})
            touch(d_ / f);
        // touch() makes only folders that hold a file, so this one needs its own call.
        fs::create_directories(d_ / "Empty");
        // Replaces the whole mode: the file can be neither written nor executed, yet a drop must
        // still list it.
        fs::permissions(d_ / "tool.sh", fs::perms::owner_read);
        doubles_ = {};
        w_ = morvel::testing::makeWindow(doubles_);
    }
    void cleanup() { w_.reset(); }

    void dropsBecomeRows_data() {
        QTest::addColumn<QStringList>("drops");  // one drop per entry, names separated by '|'
        QTest::addColumn<QString>("subfolders");  // check box state per drop, e.g. "01"
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one file") << QStringList{"one.txt"} << "0" << QStringList{"one.txt"};
        QTest::newRow("same file in two drops")
            << QStringList{"one.txt", "one.txt"} << "00" << QStringList{"one.txt", "one.txt"};
        QTest::newRow("folder, subfolders off") << QStringList{"A"} << "0" << QStringList{"A/a1", "A/a2"};
        // A folder's own files come first, then each subfolder is followed to its end before the
        // next: S, S/T, then U. The hidden file stays out.
        QTest::newRow("folder, subfolders on")
            << QStringList{"A"} << "1" << QStringList{"A/a1", "A/a2", "A/S/s1", "A/S/T/t1", "A/U/u1"};
        QTest::newRow("folder with a final slash") << QStringList{"A/"} << "0" << QStringList{"A/a1", "A/a2"};
        QTest::newRow("empty folder") << QStringList{"Empty"} << "1" << QStringList{};
        QTest::newRow("folder and a file inside it")
            << QStringList{"A|A/a1"} << "0" << QStringList{"A/a1", "A/a2", "A/a1"};
        QTest::newRow("hidden file") << QStringList{"A/.hidden"} << "0" << QStringList{};
        QTest::newRow("several names in order")
            << QStringList{"two.bin|one.txt|blank name.exe"} << "0"
            << QStringList{"two.bin", "one.txt", "blank name.exe"};
        // The box is read at each drop: off gives s1 alone, then on gives s1 and t1, three rows in
        // all.
        QTest::newRow("flag changed between drops")
            << QStringList{"A/S", "A/S"} << "01" << QStringList{"A/S/s1", "A/S/s1", "A/S/T/t1"};
        QTest::newRow("missing name") << QStringList{"nothing here|one.txt"} << "0" << QStringList{"one.txt"};
        QTest::newRow("any kind of file") << QStringList{"tool.sh"} << "0" << QStringList{"tool.sh"};
        QTest::newRow("name that is not UTF-8") << QStringList{"bad<FF>.exe"} << "0" << QStringList{"bad<FF>.exe"};
    }
    void dropsBecomeRows() {
        QFETCH(QStringList, drops);
        QFETCH(QString, subfolders);
        QFETCH(QStringList, expected);
        // The list is not cleared between drops, so the expected rows are those of all drops
        // together. The subfolders text needs one character per drop.
        for (int i = 0; i < drops.size(); ++i) {
            w_->controls().chkSubfolders.setValue(subfolders[i] == '1' ? 1 : 0);
            std::vector<std::string> names;
            for (const QString& n : drops[i].split('|')) names.push_back(p(bytes(n)));
            dropFiles(list(), names);
        }
        QStringList want;
        for (const QString& e : expected) want << qp(bytes(e));
        QCOMPARE(rows(list()), want);
        QVERIFY(doubles_.messages.empty());
    }

    void dropsWithoutLocalFilesChangeNothing() {
        // One row is there beforehand, so the test also notices a refused drop that clears the
        // list.
        dropFiles(list(), {p("one.txt")});
        QMimeData text;
        // The path names an existing file, but as plain text it must not count as a dropped one.
        text.setText(QString::fromStdString(p("two.bin")));
        drop(list(), &text);
        QMimeData remote;
        remote.setData("text/uri-list", "https://example.org/upx.exe\r\nfile://otherhost/etc/hosts\r\n");
        drop(list(), &remote);
        QCOMPARE(rows(list()), QStringList{qp("one.txt")});
    }

    void droppedFolderIsCompressedInOrder() {
        w_->controls().txtUPXSource.setText(fromAnsi(FAKEUPX_PATH));
        w_->controls().cboCompression.setListIndex(0);
        w_->controls().cboSilence.setListIndex(3);
        w_->controls().chkSubfolders.setValue(1);
        dropFiles(list(), {p("A")});
        QTest::mouseClick(w_->findChild<QPushButton*>("cmdCompress"), Qt::LeftButton);
        QStringList finished;
        // Read without waiting, so the run must be over by the time mouseClick() returns.
        const QStringList log = w_->findChild<QTextEdit*>("rtbLog")->toPlainText().split('\n');
        // "Finished " has nine characters, so mid(9) leaves the name. The closing line begins the
        // same way and has to be left out.
        for (const QString& line : log)
            if (line.startsWith("Finished ") && line != "Finished all files") finished << line.mid(9);
        QCOMPARE(finished, (QStringList{qp("A/a1"), qp("A/a2"), qp("A/S/s1"), qp("A/S/T/t1"), qp("A/U/u1")}));
        // The log ends with a line break, so split() gives an empty last entry and the closing
        // line is the one before it.
        QCOMPARE(log.at(log.size() - 2), QString("Finished all files"));
        for (const char* f : {"A/a1", "A/S/T/t1"}) {
            std::ifstream in(p(f), std::ios::binary);
            // Filled with zeros first: a file still holding its single "x" gives a short read and
            // fails the comparison.
            std::string head(5, '\0');
            in.read(head.data(), 5);
            QCOMPARE(QByteArray::fromStdString(head), QByteArray("MVPK\x01", 5));
        }
    }
};

QTEST_MAIN(DropIntakeTest)
#include "drop_intake_test.moc"
