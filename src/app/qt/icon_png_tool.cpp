// Build step: writes the program's icon as a PNG file, the form that desktop
// launchers take, beside the program.
#include <cstdio>

#include "app/qt/window_icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // A palette image, like the 256-colour icon of the program file; the
    // three colours map exactly.
    const QImage image = morvel::qt::appIconImage().convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither);
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
