#pragma once
// The stand-in's report, in its own words:
//   0-3  banner (the third line empty)           dropped by -q and -qq
//   4-5  column titles and a rule                dropped by -qq
//   6..  one result line per file, or "upx: <name>: <reason>"
//        then an empty line and a summary line   dropped by -qq
// Error and warning lines are printed at every quiet level.
#include <string>

#include "actions.h"
#include "options.h"
#include "output.h"

namespace fakeupx {

class Report {
public:
    Report(Output& out, Operation operation, int quiet)
        : out_(out), operation_(operation), quiet_(quiet) {}

    void banner();
    void tableHeader();
    void outcome(const std::string& name, const Outcome& outcome);
    void summary();
    // An error that concerns no single file.
    void error(const std::string& reason);

    // 0 all went well, 1 there was an error, 2 warnings only.
    int exitCode() const { return errors_ ? 1 : warnings_ ? 2 : 0; }

private:
    Output& out_;
    Operation operation_;
    int quiet_;
    int done_ = 0;
    int errors_ = 0;
    int warnings_ = 0;
    int failedTests_ = 0;
};

}  // namespace fakeupx
