// Closing the window while the packer runs: the settings are saved, the
// packer is ended with everything it started, and the program ends; no
// process of the run stays behind, whether the packer hangs or floods its
// output.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The processes whose environment holds tag: those of one window's run, as
// each child inherits the window's environment.
std::vector<std::string> processesTagged(const std::string& tag) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string environ = readFile(entry.path() / "environ");
        if (environ.find(tag) == std::string::npos) continue;
        std::string command = readFile(entry.path() / "cmdline");
        for (char& c : command) if (c == '\0') c = ' ';
        found.push_back(pid + " " + command);
    }
    return found;
}

struct CloseCase {
    const char* name;
    std::string script;  // the packer, as a shell script; empty: the stand-in
    std::vector<std::pair<const char*, const char*>> knobs;
};

}  // namespace

class CloseDuringRunTest : public QObject {
    Q_OBJECT

private slots:
    void closeEndsThePackerAndLeavesNothing_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("hangs") << 0;
        QTest::newRow("floods") << 1;
        QTest::newRow("stand-in hangs mid-write") << 2;
    }

    void closeEndsThePackerAndLeavesNothing() {
        QFETCH(int, which);
        // Each script leaves a grandchild behind it too, which must go with
        // the packer.
        const CloseCase cases[] = {
            {"hangs", "#!/bin/sh\nsleep 100000 &\nexec sleep 100000\n", {}},
            {"floods", "#!/bin/sh\nsleep 100000 &\nexec yes\n", {}},
            {"stand-in hangs mid-write", "", {{"FAKEUPX_WRITE_PAUSE_MS", "86400000"}}},
        };
        const CloseCase& c = cases[which];

        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        const fs::path file = folder / "big.bin";
        std::string original;
        for (int i = 0; i < 200000; ++i) original += static_cast<char>("close me "[i % 9]);
        std::ofstream(file, std::ios::binary) << original;
        std::string packer = FAKEUPX_PATH;
        if (!c.script.empty()) {
            packer = (folder / "upx").string();
            std::ofstream(packer) << c.script;
            fs::permissions(packer, fs::perms::owner_all);
        }

        const std::string tag = "MORVEL_CLOSE_TEST=" + std::to_string(::getpid()) + "-" + std::to_string(which);
        QProcess window;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        const auto eq = tag.find('=');
        env.insert(QString::fromStdString(tag.substr(0, eq)), QString::fromStdString(tag.substr(eq + 1)));
        for (const auto& [name, value] : c.knobs) env.insert(name, value);
        window.setProcessEnvironment(env);
        window.start(CLOSE_DURING_RUN_CHILD, {QString::fromStdString(folder.string()), QString::fromStdString(packer),
                                              QString::fromStdString(file.string())});
        QVERIFY2(window.waitForFinished(15000), "the window closed during its run did not end within 15 s");
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 0);

        // Saved at the close: what the window held then.
        const std::string settings = readFile(folder / "Settings.ini");
        QVERIFY2(settings.find("Backups=1") != std::string::npos, settings.c_str());
        QVERIFY(settings.find("CompressionLevel=4") != std::string::npos);
        QCOMPARE(readFile(file.string() + ".bak"), original);
        QCOMPARE(readFile(file), original);  // the packer was ended before it replaced it

        // Nothing of the run is left: no packer, no grandchild, no copy of
        // the program draining a pipe. What is found is ended here, so that
        // a failure leaves nothing running either.
        std::vector<std::string> left = processesTagged(tag);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!left.empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            left = processesTagged(tag);
        }
        std::string names;
        for (const std::string& p : left) {
            names += p + "; ";
            ::kill(std::stoi(p), SIGKILL);
        }
        QVERIFY2(left.empty(), ("still running 5 s after the window ended: " + names).c_str());
    }
};

QTEST_GUILESS_MAIN(CloseDuringRunTest)
#include "close_during_run_test.moc"
