// Morvel's stand-in for the outside packer, for the tests only: NOT the real
// UPX. It accepts the command line Morvel builds, really packs, unpacks,
// tests and lists files in a format of its own (packed_format.h), and prints
// a report laid out the way Morvel colours it (report.h).
//
//   upx [options] [--] file...
//   -1 .. -9, --best, --brute   level; higher levels search harder
//   -0                          the default level (Morvel writes it when the
//                               level box holds typed text)
//   -d  unpack    -t  test    -l  list       (else: pack)
//   -q  no banner               -qq  only the error and warning lines
// How names that start with '-' are told from options: options.cpp.
// Exit code, as the real packer's: 0 all went well, 1 any error, 2 nothing
// to do (already packed; not packed, for -d, -t and -l).
//
// Knobs, from the environment, all optional, for reliability tests:
//   FAKEUPX_ARGV_LOG=path      append argc and argv[1..] to path, one record
//                              per run, byte for byte (format: argv_log.h,
//                              which also has the reader for tests)
//   FAKEUPX_SLEEP_MS=n         sleep n ms after the banner (which is flushed
//                              first), before anything else
//   FAKEUPX_BINARY=1           write all 256 byte values, NULs included,
//                              8 times over to stdout
//   FAKEUPX_NO_NEWLINES=n      write n letters without a line break (the
//                              next output follows on the same line)
//   FAKEUPX_WRITE_MB=n         write n MiB of 64-byte printable lines
//   FAKEUPX_STDERR=1           error and warning lines go to stderr
//   FAKEUPX_GRANDCHILD_MS=n    after the report, fork a process that holds
//                              stdout and stderr open for n ms, then writes
//                              "the grandchild lets go" to stdout and ends
//   FAKEUPX_WRITE_PAUSE_MS=n   sleep n ms when half of a new file is written
//                              to its temporary (STEM.upx; the report so far
//                              flushed first): a packer to stop mid-write
//   FAKEUPX_BUSY_MS=n          keep a processor busy for n ms per file
//   FAKEUPX_LINE_DELAY_MS=n    every line in a write of its own, n ms apart
//   FAKEUPX_SIGNAL=n           after the report, raise signal n
//   FAKEUPX_EXIT=n             exit with n in place of the normal code
//   FAKEUPX_SPAN_LOG=path      append "+ NAME" for each file at the start and
//                              "- NAME" at the end, one line each
//   FAKEUPX_SLEEP_NAMED=1      sleep, before each file, the ms its name
//                              gives after its last '@' ("a@40": 40)
//   FAKEUPX_AWAIT_STARTS=n     after its "+" lines, wait until the span log
//                              holds n of them (at most a minute)
//   FAKEUPX_TERM_WAITS=n       SIGTERM adds "T NAME" to the span log and
//                              ends the program only once n such lines are
//                              there, after "E NAME" (POSIX only)
// The extra output of BINARY, NO_NEWLINES and WRITE_MB comes in that order,
// after the banner and before the table. A knob with a value that is not a
// number in its range gives an error line and exit code 1.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "actions.h"
#include "knobs.h"
#include "options.h"
#include "output.h"
#include "report.h"

namespace {

bool nameExists(const std::string& name) {
#ifdef _WIN32
    return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    using namespace fakeupx;
    const Knobs knobs = readKnobs();
    std::string logFailure;
    if (!knobs.argvLog.empty()) logFailure = logArguments(knobs.argvLog, argc, argv);

    Output out(knobs.errorsToStderr, knobs.lineDelayMs);
    const Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), nameExists);
    const auto span = [&](const char* mark) {
        for (const std::string& name : options.files) {
            if (!knobs.spanLog.empty()) appendRecord(knobs.spanLog, std::string(mark) + " " + name + "\n");
        }
    };
    if (knobs.termWaits > 0 && !knobs.spanLog.empty() && !options.files.empty())
        endSlowly(knobs.termWaits, knobs.spanLog, options.files.front());
    span("+");
    if (knobs.awaitStarts > 0 && !knobs.spanLog.empty()) awaitRecords(knobs.spanLog, "+ ", knobs.awaitStarts);
    Report report(out, options.operation, options.quiet);
    report.banner();
    for (const std::string& e : knobs.errors) report.error(e);
    if (!logFailure.empty()) report.error("FAKEUPX_ARGV_LOG: cannot write " + knobs.argvLog + ": " + logFailure);

    if (knobs.sleepMs > 0) {
        out.flush();
        sleepFor(knobs.sleepMs);
    }
    writeExtraOutput(knobs, out);

    if (!options.error.empty()) {
        report.error(options.error);
    } else {
        report.tableHeader();
        // What a stopped run is caught in: the report so far is out, the
        // temporary half written.
        const std::function<void()> halfway = [&] {
            out.flush();
            sleepFor(knobs.writePauseMs);
        };
        for (const std::string& name : options.files) {
            if (knobs.sleepNamed) sleepFor(sleepInName(name));
            busyFor(knobs.busyMs);
            report.outcome(name, runOperation(options.operation, options.level, name,
                                              knobs.writePauseMs > 0 ? halfway : std::function<void()>()));
        }
        report.summary();
    }

    if (knobs.grandchildMs > 0) {
        out.flush();
        if (std::string failed = startGrandchild(knobs.grandchildMs); !failed.empty()) {
            report.error("FAKEUPX_GRANDCHILD_MS: cannot fork: " + failed);
        }
    }
    out.flush();
    span("-");
    if (knobs.signal) raiseSignal(*knobs.signal);
    return knobs.exitCode.value_or(report.exitCode());
}
