// Helper of the whole-save kill test: closes the window's logic (fake
// controls) over and over, each time with the other of two sets of options,
// until killed: settings_saver_child <program folder>. Prints one byte once
// both sets have been saved whole, so that its killer knows every key of
// both is in the file.
#include <cstdio>
#include <string>

#include "fake_controls.h"
#include "platform/codepage.h"
#include "platform/computer_name.h"
#include "platform/program_folder.h"
#include "saver_options.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: settings_saver_child <program folder>\n");
        return 2;
    }
    morvel::platform::setProgramFolderForTesting(morvel::platform::fromAnsi(argv[1]));
    morvel::platform::setComputerNameForTesting("alpha");
    morvel::testing::FakeWindow w;
    for (long round = 0;; ++round) {
        morvel::testing::applySaverOptions(w, round % 2 == 0 ? morvel::testing::kSaverA : morvel::testing::kSaverB);
        w.frm.Form_Unload();
        if (round == 1) {
            std::fputc('w', stdout);
            std::fflush(stdout);
        }
    }
}
