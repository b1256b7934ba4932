// Exits with the number of cores the program may use, for tests that start
// it with a narrowed affinity.
#include "platform/usable_cores.h"

int main() { return morvel::platform::usableCores(); }
