// Files dropped on the file list: the names taken from a drop's uri-list,
// the list's own drop handling, and what reaches the window's logic.
#include <fcntl.h>
#include <unistd.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "app/qt/file_list_widget.h"
#include "app/qt/uri_list.h"
#include "platform/codepage.h"
#include "window_fixture.h"

using morvel::platform::fromAnsi;
using Names = std::vector<std::u16string>;
Q_DECLARE_METATYPE(Names)

namespace {

Names ansiNames(std::initializer_list<std::string> bytes) {
    Names names;
    for (const auto& b : bytes) names.push_back(fromAnsi(b));
    return names;
}

QString shown(const Names& names) {
    QStringList parts;
    for (const auto& n : names) parts << QString::fromStdU16String(n);
    return parts.join(" | ");
}

// Drags data over the list's viewport and drops it there, as the platform
// delivers a drop from another program: enter, move, drop. Returns whether
// the list took the drop.
bool dropOn(QListWidget& list, QMimeData& data) {
    QWidget* target = list.viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &move);
    if (!move.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

// Creates a file whose name is the given bytes.
bool makeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

class DropTest : public QObject {
    Q_OBJECT

private slots:
    void namesFromUriList_data();
    void namesFromUriList();
    void nameBytesSurvive();
    void listTakesFileDrops_data();
    void listTakesFileDrops();
    void dropReachesTheFileList();
};

void DropTest::namesFromUriList_data() {
    QTest::addColumn<QByteArray>("uriList");
    QTest::addColumn<Names>("names");
    const QByteArray host = QSysInfo::machineHostName().toUtf8();

    QTest::newRow("one local file") << QByteArray("file:///tmp/a.exe\r\n") << ansiNames({"/tmp/a.exe"});
    QTest::newRow("no line end") << QByteArray("file:///tmp/a") << ansiNames({"/tmp/a"});
    QTest::newRow("several, in order") << QByteArray("file:///z\r\nfile:///a\r\nfile:///m\r\n")
                                       << ansiNames({"/z", "/a", "/m"});
    QTest::newRow("bare LF line ends") << QByteArray("file:///x\nfile:///y\n") << ansiNames({"/x", "/y"});
    QTest::newRow("localhost") << QByteArray("file://localhost/tmp/b") << ansiNames({"/tmp/b"});
    QTest::newRow("localhost in capitals") << QByteArray("file://LOCALHOST/tmp/b") << ansiNames({"/tmp/b"});
    QTest::newRow("this machine") << QByteArray("file://" + host + "/tmp/c") << ansiNames({"/tmp/c"});
    QTest::newRow("scheme in capitals") << QByteArray("FILE:///tmp/d") << ansiNames({"/tmp/d"});
    QTest::newRow("no authority") << QByteArray("file:/tmp/e") << ansiNames({"/tmp/e"});
    QTest::newRow("percent-encoded space") << QByteArray("file:///tmp/a%20b") << ansiNames({"/tmp/a b"});
    QTest::newRow("percent-encoded UTF-8") << QByteArray("file:///tmp/%C3%A9t%C3%A9") << ansiNames({"/tmp/\xC3\xA9t\xC3\xA9"});
    QTest::newRow("byte 0xFF") << QByteArray("file:///tmp/x%FFy") << ansiNames({"/tmp/x\xFFy"});
    QTest::newRow("lower-case escapes") << QByteArray("file:///tmp/%e9%ff") << ansiNames({"/tmp/\xE9\xFF"});
    QTest::newRow("encoded percent and hash") << QByteArray("file:///tmp/100%25%23") << ansiNames({"/tmp/100%#"});
    QTest::newRow("comment lines") << QByteArray("# from a file manager\r\nfile:///f\r\n#file:///g\r\n")
                                   << ansiNames({"/f"});
    QTest::newRow("blank lines and spaces") << QByteArray("\r\n  file:///h  \r\n\r\n") << ansiNames({"/h"});
    QTest::newRow("remote URLs") << QByteArray("http://example.com/a\r\nsmb://server/share/b\r\nfile:///i\r\n")
                                 << ansiNames({"/i"});
    QTest::newRow("another host") << QByteArray("file://elsewhere.example/tmp/j") << Names{};
    QTest::newRow("host without path") << QByteArray("file://localhost") << Names{};
    QTest::newRow("relative") << QByteArray("file:tmp/k") << Names{};
    QTest::newRow("plain text") << QByteArray("just some text\r\n/tmp/not-a-url") << Names{};
    QTest::newRow("empty") << QByteArray() << Names{};
}

void DropTest::namesFromUriList() {
    QFETCH(QByteArray, uriList);
    QFETCH(Names, names);
    const Names got = morvel::qt::localFileNamesFromUriList(uriList);
    QVERIFY2(got == names, qPrintable("got: " + shown(got) + "\nwanted: " + shown(names)));
}

// A name that is not valid UTF-8 comes back to the very same bytes when the
// program turns it into a path again.
void DropTest::nameBytesSurvive() {
    const Names got = morvel::qt::localFileNamesFromUriList("file:///tmp/%FF%FE%80a%C3");
    QCOMPARE(got.size(), size_t(1));
    QCOMPARE(morvel::platform::toAnsi(got[0]), std::string("/tmp/\xFF\xFE\x80" "a\xC3"));
}

void DropTest::listTakesFileDrops_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<Names>("names");
    QTest::newRow("files") << "text/uri-list" << QByteArray("file:///a\r\nfile:///tmp/%FF\r\n") << true
                           << ansiNames({"/a", "/tmp/\xFF"});
    QTest::newRow("web links only") << "text/uri-list" << QByteArray("https://example.com/\r\n") << false << Names{};
    QTest::newRow("text") << "text/plain" << QByteArray("/tmp/a") << false << Names{};
}

// The list hands a drop of files to its handler exactly once, and refuses
// a drag that carries no local file.
void DropTest::listTakesFileDrops() {
    QFETCH(QString, format);
    QFETCH(QByteArray, data);
    QFETCH(bool, taken);
    QFETCH(Names, names);
    morvel::qt::FileListWidget list;
    list.resize(200, 100);
    std::vector<Names> drops;
    list.setDropHandler([&drops](const Names& n) { drops.push_back(n); });
    QMimeData mime;
    mime.setData(format, data);
    QCOMPARE(dropOn(list, mime), taken);
    QCOMPARE(drops.size(), size_t(taken ? 1 : 0));
    if (taken) QVERIFY2(drops[0] == names, qPrintable(shown(drops[0])));
    QCOMPARE(list.count(), 0);  // the list never adds rows by itself
}

// Through the window: dropped files, one with the byte 0xFF in its name,
// become rows in the order of the drop; a vanished name adds none.
void DropTest::dropReachesTheFileList() {
    morvel::testing::WindowDoubles doubles;
    auto window = morvel::testing::makeWindow(doubles);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string odd = root + "/odd\xFFname.exe";
    const std::string plain = root + "/plain.exe";
    QVERIFY(makeFile(odd));
    QVERIFY(makeFile(plain));
    // QDir cannot name the odd file, so it would stay behind.
    const auto removeFiles = qScopeGuard([&] {
        ::unlink(odd.c_str());
        ::unlink(plain.c_str());
    });

    const QByteArray rootUrl = "file://" + QUrl::toPercentEncoding(dir.path(), "/");
    QMimeData mime;
    mime.setData("text/uri-list", rootUrl + "/odd%FFname.exe\r\n" + rootUrl + "/gone.exe\r\n" + rootUrl +
                                      "/plain.exe\r\n" + rootUrl + "/odd%FFname.exe\r\n");
    QVERIFY(dropOn(*window->findChild<QListWidget*>("lstFiles"), mime));

    const auto& list = window->controls().lstFiles;
    Names rows;
    for (int i = 0; i < list.listCount(); ++i) rows.push_back(list.list(i));
    const Names expected = ansiNames({odd, plain, odd});
    QVERIFY2(rows == expected, qPrintable("rows: " + shown(rows)));
    QVERIFY(doubles.messages.empty());
}

QTEST_MAIN(DropTest)
#include "drop_test.moc"
