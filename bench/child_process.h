// A program the tool starts and ends itself. Its standard output is thrown
// away and its standard error kept, so that a failure can quote its last
// line. Ending it never waits without bound: TERM, then KILL.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tessivane::bench {

class ChildProcess {
  public:
    // Starts `argv` with the tool's environment plus `environment`
    // ("NAME=VALUE" each, replacing a variable of the same name). Throws
    // ToolFailure when it cannot be started at all.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& name() const { return name_; }
    // False once it has exited; collects its status then.
    bool running();
    // "exited with status 1" or "was killed by signal 11".
    std::string endText() const;
    // The last line it wrote on standard error; empty when none.
    std::string lastErrorLine() const;
    // Whether its standard error holds `text`.
    bool saidOnStderr(const std::string& text) const;
    // Throws ToolFailure saying how it ended, and what it said last, once it has.
    void requireRunning();
    // TERM, up to 5 s for it to go, then KILL.
    void stop();

  private:
    // Collects the exit status within `limitMs`; false when still running.
    bool reap(int limitMs);

    std::string name_;
    std::string errorPath_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

}  // namespace tessivane::bench
