// Closing the window while the packer runs: the settings are saved, the
// program ends at once, and the packer goes on to finish its file.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

class CloseDuringRunTest : public QObject {
    Q_OBJECT

private slots:
    void closeSavesEndsAndLeavesThePackerRunning() {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        const fs::path file = folder / "big.bin";
        std::string original;
        for (int i = 0; i < 200000; ++i) original += static_cast<char>("close me "[i % 9]);
        std::ofstream(file, std::ios::binary) << original;

        QProcess window;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The packer sleeps past the close, then writes a lot before packing:
        // with nobody left reading its pipe, it would die at that write.
        env.insert("FAKEUPX_SLEEP_MS", "1000");
        env.insert("FAKEUPX_WRITE_MB", "2");
        window.setProcessEnvironment(env);
        window.start(CLOSE_DURING_RUN_CHILD, {QString::fromStdString(folder.string()), FAKEUPX_PATH,
                                              QString::fromStdString(file.string())});
        QVERIFY2(window.waitForFinished(10000), "the window closed during its run did not end within 10 s");
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 0);

        // Saved at the close: what the window held then.
        const std::string settings = readFile(folder / "Settings.ini");
        QVERIFY2(settings.find("Backups=1") != std::string::npos, settings.c_str());
        QVERIFY(settings.find("CompressionLevel=4") != std::string::npos);
        QCOMPARE(readFile(file.string() + ".bak"), original);
        QCOMPARE(readFile(file), original);  // the packer is still asleep

        // The packer finishes by itself after the program has gone.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (readFile(file).rfind("MVPK\x01", 0) != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QVERIFY2(readFile(file).rfind("MVPK\x01", 0) == 0, "the packer did not finish its file");
    }
};

QTEST_GUILESS_MAIN(CloseDuringRunTest)
#include "close_during_run_test.moc"
