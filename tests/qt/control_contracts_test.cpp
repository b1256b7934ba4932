// The Qt adapters keep the contracts of the control interfaces: the shared
// conformance suite on the real widgets of a window (offscreen).
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "control_contracts.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

struct QtToolkit {
    WindowDoubles doubles;
    std::unique_ptr<qt::MainWindow> window = makeWindow(doubles);

    const frmUPXGUI::Controls& controls() { return window->controls(); }

    void type(controls::ComboBox& box, std::u16string_view keys) {
        QComboBox* combo = &box == &controls().cboSilence ? window->widgets().cboSilence
                                                          : window->widgets().cboCompression;
        combo->lineEdit()->end(false);
        for (char16_t k : keys) {
            if (k == u'\b') QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
            else QTest::keyClicks(combo->lineEdit(), QString(QChar(k)));
        }
    }

    std::uint32_t colourAt(std::int64_t position) {
        const int p = static_cast<int>(position);
        const QTextBlock block = window->widgets().rtbLog->document()->findBlock(p);
        // A paragraph's break is kept as the next paragraph's own format.
        QTextCharFormat format = block.next().isValid() ? block.next().charFormat() : block.charFormat();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().contains(p)) format = it.fragment().charFormat();
        }
        const QColor c = format.foreground().color();
        return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
               static_cast<std::uint32_t>(c.blue()) << 16;
    }

    bool centredAt(std::int64_t position) {
        const QTextBlock block = window->widgets().rtbLog->document()->findBlock(static_cast<int>(position));
        return (block.blockFormat().alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter;
    }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, ControlContracts, ::testing::Types<QtToolkit>);

}  // namespace morvel::testing

int main(int argc, char** argv) {
    // Also when CTest lists the tests, which it does without the test's
    // environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
