// Running a check as a user who cannot read a file without read permission.
// Root reads any file, so when the tests run as root (as in CI) the check
// runs in a child process that has become nobody; otherwise it runs here.
// Results go back through shared memory.
#pragma once

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <new>

namespace tessivane::testing {

// A T that a forked child and its parent both see; never freed (a test's
// lifetime).
template <class T>
T* sharedWithChild() {
    void* memory =
        ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : new (memory) T();
}

// False when the child could not become nobody. The folder the file is in
// must let nobody in (and, to show that only the program's own rule keeps
// the file, write there).
inline bool runWithoutPrivileges(const std::function<void()>& check) {
    if (::geteuid() != 0) {
        check();
        return true;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(2);
        }
        check();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace tessivane::testing
