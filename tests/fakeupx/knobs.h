#pragma once
// The environment knobs of the stand-in (listed in main.cpp and README.md).
#include <optional>
#include <string>
#include <vector>

#include "output.h"

namespace fakeupx {

struct Knobs {
    std::string argvLog;
    std::string spanLog;
    bool sleepNamed = false;
    unsigned long sleepMs = 0;
    unsigned long writeMb = 0;
    unsigned long noNewlines = 0;
    unsigned long grandchildMs = 0;
    unsigned long writePauseMs = 0;
    unsigned long busyMs = 0;
    unsigned long termWaits = 0;
    unsigned long awaitStarts = 0;
    std::optional<unsigned long> lineDelayMs;
    bool binary = false;
    bool errorsToStderr = false;
    std::optional<int> signal;
    std::optional<int> exitCode;
    std::vector<std::string> errors;  // knobs with values that make no sense
};

Knobs readKnobs();

// Appends this run's record to the log; returns the reason when it cannot.
std::string logArguments(const std::string& path, int argc, const char* const* argv);
// Appends the record to the file in one write, so that runs which share it
// never interleave; returns the reason when it cannot.
std::string appendRecord(const std::string& path, const std::string& record);

// The milliseconds a file's name asks for: the digits after its last '@'
// ("a@40.exe": 40), else 0.
unsigned long sleepInName(const std::string& name);

// The extra output: the byte block, the text without line breaks, the
// megabytes of lines, in this order.
void writeExtraOutput(const Knobs& knobs, Output& out);

void sleepFor(unsigned long milliseconds);

// Keeps a processor busy for the given time, as packing a large file would.
void busyFor(unsigned long milliseconds);

// Forks a process that holds stdout and stderr open for the given time;
// returns the reason when it cannot.
std::string startGrandchild(unsigned long milliseconds);

// Waits until the span log holds n lines that begin with the prefix, or a
// minute has passed.
void awaitRecords(const std::string& spanLog, const std::string& prefix, unsigned long n);

// From now on SIGTERM is not obeyed at once: it adds "T NAME" to the span
// log, and once the log holds that many "T " lines (or a minute has passed)
// "E NAME", and then the program ends by it. POSIX only; Windows ends a
// program with no say of its own.
void endSlowly(unsigned long packers, const std::string& spanLog, const std::string& name);

// Raises the signal with its default action; returns if that does not end us.
void raiseSignal(int signal);

}  // namespace fakeupx
