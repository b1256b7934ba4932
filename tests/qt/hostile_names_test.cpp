// More than a thousand hostile file names (hostile_names.h), and files at the
// end of paths of nearly 4 KB, dropped on the file list through Qt's drop
// handling and packed and unpacked with the stand-in through the real window.
// Every name must reach the packer as exactly one argument, byte for byte,
// every backup must hold the file as it was, and every file must come back
// byte for byte after "-d".
#include <QDragEnterEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/qt/qt_event_pump.h"
#include "argv_log.h"
#include "hostile_names.h"
#include "log_reading.h"
#include "platform/codepage.h"
#include "window_fixture.h"

namespace fs = std::filesystem;
using morvel::platform::fromAnsi;
using morvel::platform::toAnsi;
using namespace morvel::testing;

namespace {

// The longest path the system takes, PATH_MAX less its NUL.
constexpr std::size_t kLongestPath = 4095;

std::string contentFor(std::size_t i, const std::string& path) {
    std::string s;
    for (std::size_t k = 0; k < 40 + i % 300; ++k) s += "file " + std::to_string(i) + " of the hostile names ";
    return s + path;
}

// Percent-encoded the strict way (only unreserved characters left) or the
// lax way some file managers use (sub-delimiters left as they are).
QByteArray fileUrl(const std::string& path, bool strict) {
    const QByteArray bytes = QByteArray::fromStdString(path);
    return "file://" + (strict ? bytes.toPercentEncoding("/") : bytes.toPercentEncoding("/!$&'()*+,;=:@~"));
}

// Enter, move and drop on the list's viewport, as a file manager delivers them.
void drop(QListWidget* list, const std::vector<std::string>& paths) {
    QByteArray uris;
    for (std::size_t i = 0; i < paths.size(); ++i) uris += fileUrl(paths[i], i % 2 == 0) + "\r\n";
    QMimeData data;
    data.setData("text/uri-list", uris);
    QWidget* target = list->viewport();
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
}

std::vector<std::string> rowsOf(const morvel::qt::MainWindow& w) {
    std::vector<std::string> rows;
    const auto& list = w.controls().lstFiles;
    for (int i = 0; i < list.listCount(); ++i) rows.push_back(toAnsi(list.list(i)));
    return rows;
}

// A name for printing: bytes outside printable ASCII as \xNN.
std::string shown(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        }
    }
    return out.size() > 200 ? out.substr(0, 200) + "..." : out;
}

}  // namespace

class HostileNamesTest : public QObject {
    Q_OBJECT

    morvel::qt::QtEventPump pump_;
    fs::path root_;
    std::vector<std::string> short_;     // room for ".bak" beside them
    std::vector<std::string> extreme_;   // 255-byte names and paths of about 4 KB
    std::vector<std::string> folders_;   // named with wildcards, beside files those match
    std::vector<std::string> inFolders_;
    std::map<std::string, std::string> original_;
    std::map<std::string, bool> held_;   // false once any check failed for the file

    fs::path file(const fs::path& p, std::size_t i) {
        const std::string bytes = contentFor(i, p.string());
        writeFile(p, bytes);
        original_[p.string()] = bytes;
        held_[p.string()] = true;
        return p;
    }

    // Folders of hostile names down to a file whose whole path is length
    // bytes long, its own name nameLength bytes.
    std::string deepFile(std::size_t chain, std::size_t length, std::size_t nameLength) {
        std::string path = (root_ / "deep" / ("c" + std::to_string(chain))).string();
        fs::create_directories(path);
        std::size_t room = length - path.size() - 1 - nameLength;  // for "/segment" pieces
        for (std::size_t salt = 0; room >= 2; ++salt) {
            std::size_t segment = std::min<std::size_t>(255, room - 1);
            if (room - segment - 1 == 1) --segment;  // leave no single byte over
            path += "/" + hostileFolderName(segment, chain * 100 + salt);
            fs::create_directory(path);
            room -= segment + 1;
        }
        if (room == 1) ++nameLength;
        path += "/" + hostileFolderName(nameLength, 9000 + chain);
        return path;
    }

    // The stand-in's argument log of one run over rows: each record exactly
    // the switch and the row, byte for byte.
    void checkArguments(const std::string& log, const std::vector<std::string>& rows, const std::string& option) {
        const auto records = fakeupx::readArgvLog(log);
        QCOMPARE(records.size(), rows.size());
        int wrong = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (records[i] == std::vector<std::string>{option, rows[i]}) continue;
            held_[rows[i]] = false;
            if (++wrong <= 5) {
                std::string got;
                for (const auto& a : records[i]) got += "[" + shown(a) + "] ";
                qWarning("name %s reached the packer as %s", shown(rows[i]).c_str(), got.c_str());
            }
        }
        QCOMPARE(wrong, 0);
    }

    // Drops rows on a fresh window and runs the packer over them twice: pack
    // (with backups when asked), then unpack.
    void packAndUnpack(const std::vector<std::string>& files, const std::vector<std::string>& dropFolders,
                       bool backups) {
        WindowDoubles doubles;
        auto w = makeWindow(doubles);
        const auto& c = w->controls();
        c.txtUPXSource.setText(fromAnsi(FAKEUPX_PATH));
        c.cboCompression.setListIndex(0);
        c.cboSilence.setListIndex(0);
        c.chkBackups.setValue(backups ? 1 : 0);
        std::vector<std::string> dropped = files;
        dropped.insert(dropped.end(), dropFolders.begin(), dropFolders.end());
        drop(w->findChild<QListWidget*>("lstFiles"), dropped);

        const std::vector<std::string> rows = rowsOf(*w);
        std::vector<std::string> expected = files;
        if (!dropFolders.empty()) expected.insert(expected.end(), inFolders_.begin(), inFolders_.end());
        std::vector<std::string> sortedRows = rows;
        std::sort(sortedRows.begin(), sortedRows.end());
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> missing;
        std::set_difference(expected.begin(), expected.end(), sortedRows.begin(), sortedRows.end(),
                            std::back_inserter(missing));
        for (const std::string& m : missing) {
            held_[m] = false;
            qWarning("the drop did not list %s", shown(m).c_str());
        }
        QVERIFY2(sortedRows == expected, "the drop did not list every file exactly once");

        const std::string log = (root_ / "argv.log").string();
        fs::remove(log);
        qputenv("FAKEUPX_ARGV_LOG", QByteArray::fromStdString(log));
        QTest::mouseClick(w->findChild<QPushButton*>("cmdCompress"), Qt::LeftButton);
        QVERIFY(doubles.messages.empty());
        checkArguments(log, rows, "-1");
        for (const std::string& r : rows) {
            if (!isPacked(r)) held_[r] = false;
            if (backups && readFile(r + ".bak") != original_[r]) held_[r] = false;
        }

        fs::remove(log);
        c.optDecompress.setValue(true);
        c.chkBackups.setValue(0);
        QTest::mouseClick(w->findChild<QPushButton*>("cmdCompress"), Qt::LeftButton);
        QVERIFY(doubles.messages.empty());
        checkArguments(log, rows, "-d");
        int changed = 0;
        for (const std::string& r : rows) {
            if (readFile(r) == original_[r]) continue;
            held_[r] = false;
            if (++changed <= 5) qWarning("%s did not come back whole", shown(r).c_str());
        }
        QCOMPARE(changed, 0);
        const QString text = w->findChild<QTextEdit*>("rtbLog")->toPlainText();
        QVERIFY(!text.contains("File not found: "));
        QVERIFY(!text.contains("The packer ended with exit code"));
        qunsetenv("FAKEUPX_ARGV_LOG");
    }

private slots:
    void initTestCase() {
        pump_.install();
        std::string pattern = (fs::temp_directory_path() / "morvel-hostile-XXXXXX").string();
        QVERIFY(::mkdtemp(pattern.data()));
        root_ = pattern;
        fs::create_directories(root_ / "flat");

        const std::vector<std::string> names = hostileNames(1100);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const fs::path p = file(root_ / "flat" / names[i], i);
            (names[i].size() <= 251 ? short_ : extreme_).push_back(p.string());
        }
        // Whole paths of the longest length and just under, with names of
        // every length at their end.
        const std::pair<std::size_t, std::size_t> deep[] = {
            {kLongestPath, 255}, {kLongestPath, 1}, {kLongestPath - 1, 20}, {4000, 100}, {4050, 251}, {3999, 2}};
        for (std::size_t k = 0; k < std::size(deep); ++k) {
            const std::string p = deepFile(k, deep[k].first, deep[k].second);
            QCOMPARE(p.size(), deep[k].first);
            extreme_.push_back(file(p, 5000 + k).string());
        }
        // Folders whose names are patterns that their neighbours match.
        const fs::path f = root_ / "folders";
        fs::create_directories(f);
        for (const char* sibling : {"Wa", "Wb", "W x"}) writeFile(f / sibling, "neighbour");
        std::size_t n = 6000;
        for (const char* folder : {"W*", "W?", "W[ab]", "*", "W*x"}) {
            fs::create_directory(f / folder);
            folders_.push_back((f / folder).string());
            for (const char* inside : {"one \"quoted\" -d", "two\\"}) inFolders_.push_back(file(f / folder / inside, n++));
        }
    }

    void cleanupTestCase() {
        const auto heldCount = std::count_if(held_.begin(), held_.end(), [](const auto& h) { return h.second; });
        std::printf("hostile names: %zu of %zu files held (names of up to 255 bytes, paths of up to %zu bytes)\n",
                    static_cast<std::size_t>(heldCount), held_.size(), kLongestPath);
        std::printf("figure hostile_names_held=%zu\nfigure hostile_names_total=%zu\n",
                    static_cast<std::size_t>(heldCount), held_.size());
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Dropped whole, the tree comes back as every file in it.
    void walkListsEveryName() {
        WindowDoubles doubles;
        auto w = makeWindow(doubles);
        w->controls().chkSubfolders.setValue(1);
        drop(w->findChild<QListWidget*>("lstFiles"), {root_.string()});
        std::vector<std::string> rows = rowsOf(*w), expected;
        for (const auto& [path, bytes] : original_) expected.push_back(path);
        for (const char* sibling : {"Wa", "Wb", "W x"}) expected.push_back((root_ / "folders" / sibling).string());
        std::sort(rows.begin(), rows.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(rows.size(), expected.size());
        QVERIFY(rows == expected);
    }

    void namesSurvivePackingWithBackups() { packAndUnpack(short_, {}, true); }

    void longestNamesAndPathsSurvivePacking() { packAndUnpack(extreme_, folders_, false); }

    // Where "<name>.bak" cannot exist, asking for backups leaves the file
    // untouched, with a red line in the log that says why.
    void backupBeyondTheLengthLimitsIsRefusedClearly() {
        for (const std::string& path : {extreme_.front(), extreme_[extreme_.size() - 6]}) {
            WindowDoubles doubles;
            auto w = makeWindow(doubles);
            w->controls().txtUPXSource.setText(fromAnsi(FAKEUPX_PATH));
            w->controls().chkBackups.setValue(1);
            w->controls().cboCompression.setListIndex(0);
            w->controls().cboSilence.setListIndex(0);
            drop(w->findChild<QListWidget*>("lstFiles"), {path});
            QCOMPARE(w->controls().lstFiles.listCount(), 1);
            QTest::mouseClick(w->findChild<QPushButton*>("cmdCompress"), Qt::LeftButton);
            QVERIFY(doubles.messages.empty());
            // The name holds what the log shows otherwise (line breaks,
            // invalid bytes): the line is looked for in the whole text by
            // its fixed words.
            const QString text = w->findChild<QTextEdit*>("rtbLog")->toPlainText();
            const qsizetype at = text.indexOf("Cannot back up /");
            QVERIFY2(at >= 0, "no line says the backup failed");
            const qsizetype end = text.indexOf(" - the file is not packed", at);
            QVERIFY2(end > at && text.mid(at, end - at).contains("too long"), qPrintable(text.mid(at, 300)));
            QCOMPARE(readFile(path), original_[path]);
        }
    }
};

QTEST_MAIN(HostileNamesTest)
#include "hostile_names_test.moc"
