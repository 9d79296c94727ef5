#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string>

#include "platform/write_all.h"

namespace tessivane {

namespace {

constexpr std::string_view kTemporaryInfix = ".tmp-";

std::string temporaryPrefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + std::string(kTemporaryInfix);
}

std::filesystem::path folderOf(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// The writer's process id from a temporary's name, 0 when the name is not
// one of ours.
pid_t writerOf(std::string_view name, const std::filesystem::path& target) {
    const std::string prefix = temporaryPrefix(target);
    if (!name.starts_with(prefix)) {
        return 0;
    }
    name.remove_prefix(prefix.size());
    const auto dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) {
        return 0;
    }
    pid_t pid = 0;
    const auto [pidEnd, pidError] = std::from_chars(name.data(), name.data() + dash, pid);
    unsigned serial = 0;
    const auto [end, error] =
        std::from_chars(name.data() + dash + 1, name.data() + name.size(), serial);
    const bool whole = pidEnd == name.data() + dash && end == name.data() + name.size();
    return whole && pidError == std::errc{} && error == std::errc{} && pid > 0 ? pid : 0;
}

// A running writer's temporary is about to become the file; only those of
// writers that are gone (killed, crashed, the machine restarted) are removed.
// A process id that was reused keeps its stale file until a later write.
void removeStaleTemporaries(const std::filesystem::path& target) {
    const std::filesystem::path folder = folderOf(target);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t writer = writerOf(entry->d_name, target);
        if (writer == 0 || writer == ::getpid() || ::kill(writer, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat status {};
        if (::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode)) {
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

// A fresh name per attempt, so that concurrent writers (two running copies
// of the program) never share a temporary file.
int createTemporaryNextTo(const std::filesystem::path& target, std::filesystem::path& temporary,
                          mode_t mode) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / (temporaryPrefix(target) + std::to_string(::getpid()) + "-" +
                              std::to_string(counter++));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The temporary holds the whole text on disk before any name leads to it.
int writeTemporaryNextTo(const std::filesystem::path& target, std::string_view data,
                         std::filesystem::path& temporary, mode_t mode = 0666) {
    removeStaleTemporaries(target);
    const int fd = createTemporaryNextTo(target, temporary, mode);
    if (fd < 0) {
        return -1;
    }
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        const int cause = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        errno = cause;
        return -1;
    }
    return fd;
}

// Keeps the permissions a user gave the old file.
void copyModeOf(const std::filesystem::path& target, int fd) {
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0) {
        (void)::fchmod(fd, status.st_mode & 07777);
    }
}

bool syncFolderOf(const std::filesystem::path& target) {
    const int fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Some file systems cannot sync a folder; the rename is then as durable
    // as they make it.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

// Writes through a symbolic link to the file it names instead of replacing
// the link itself.
std::filesystem::path resolvedTarget(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        const auto resolved = std::filesystem::weakly_canonical(path, error);
        if (!error) {
            return resolved;
        }
    }
    return path;
}

// link(2) fails when anything holds the name, even a dangling link. File
// systems without hard links (FAT) get the same promise from renameat2.
bool linkWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    return errno != EEXIST &&
           ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// What errno says went wrong; a step that failed without saying is an I/O error.
bool failedWithErrno(std::error_code& cause) {
    cause = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    return false;
}

}  // namespace

bool isTemporaryNameOf(std::string_view name, const std::filesystem::path& target) {
    return writerOf(name, target) != 0;
}

void removeStaleTemporariesOf(const std::filesystem::path& path) {
    removeStaleTemporaries(resolvedTarget(path));
}

bool replaceFileAtomically(const std::filesystem::path& path, std::string_view data) {
    std::error_code cause;
    return replaceFileAtomically(path, data, cause);
}

bool replaceFileAtomically(const std::filesystem::path& path, std::string_view data,
                           std::error_code& cause) {
    return replaceFileAtomically(path, data, cause, std::filesystem::perms(0666));
}

bool replaceFileAtomically(const std::filesystem::path& path, std::string_view data,
                           std::error_code& cause, std::filesystem::perms newFilePermissions) {
    cause.clear();
    const std::filesystem::path target = resolvedTarget(path);
    std::filesystem::path temporary;
    errno = 0;
    const auto mode = static_cast<mode_t>(newFilePermissions & std::filesystem::perms::mask);
    const int fd = writeTemporaryNextTo(target, data, temporary, mode);
    if (fd < 0) {
        return failedWithErrno(cause);
    }
    copyModeOf(target, fd);
    if (::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
        failedWithErrno(cause);
        ::unlink(temporary.c_str());
        return false;
    }
    return syncFolderOf(target) || failedWithErrno(cause);
}

bool createFileAtomically(const std::filesystem::path& path, std::string_view data) {
    std::filesystem::path temporary;
    const int fd = writeTemporaryNextTo(path, data, temporary);
    if (fd < 0) {
        return false;
    }
    const bool created = ::close(fd) == 0 && linkWithoutReplacing(temporary, path);
    // After a link both names lead to the text; after a rename this finds
    // nothing.
    ::unlink(temporary.c_str());
    if (created) {
        syncFolderOf(path);
    }
    return created;
}

}  // namespace tessivane
