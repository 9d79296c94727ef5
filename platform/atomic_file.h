// Writing a whole file so that a crash or a kill at any moment leaves either
// what was there before or the complete new text, never a part of it.
//
// The text goes to a temporary file beside the target, named
// ".<name>.tmp-<pid>-<n>", which is synced before it takes the target's name.
// A writer killed half-way leaves its temporary behind; each write removes
// those of writers that are no longer running, and nothing else.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace tessivane {

// Replaces the file as a whole (a symbolic link is written through), keeping
// the old file's permissions; the folder is synced after the rename. False
// when any step fails; the old file is then untouched.
bool replaceFileAtomically(const std::filesystem::path& path, std::string_view data);
// The same, with what went wrong in `cause` (cleared on success).
bool replaceFileAtomically(const std::filesystem::path& path, std::string_view data,
                           std::error_code& cause);
// The same; a file that did not exist gets `newFilePermissions` (less the
// umask) instead of 0666 less the umask; the temporary has them from the
// start, so a new file's text is never readable beyond them.
bool replaceFileAtomically(const std::filesystem::path& path, std::string_view data,
                           std::error_code& cause, std::filesystem::perms newFilePermissions);

// Creates the file only if nothing is at the path, not even a dangling link:
// something that appears there meanwhile is never replaced. False when the
// file was not created.
bool createFileAtomically(const std::filesystem::path& path, std::string_view data);

// What each write does first: removes the temporaries that writers no longer
// running left beside the file. For a caller that finds nothing to write.
void removeStaleTemporariesOf(const std::filesystem::path& path);

// Whether `name` is a temporary of a write to `target` (for tests and for the
// clean-up, which must touch nothing else).
bool isTemporaryNameOf(std::string_view name, const std::filesystem::path& target);

}  // namespace tessivane
