// Program start: one window, whose Load event runs before it is shown;
// closing it ends the program from inside its Unload handler. Files and
// folders named on the command line join the list as if dropped.
#include "app/qt/program_start.h"

int main(int argc, char** argv) { return morvel::qt::runProgram(argc, argv); }
