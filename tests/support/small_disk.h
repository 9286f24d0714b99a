#pragma once
// A small disk of our own for tests of full and read-only disks: a tmpfs mounted on a
// folder in a mount namespace of a child process, so nothing outside the child sees it and
// it goes when the child ends. Root ignores file modes; a read-only or full disk stops
// everyone, so these tests mean the same under any user.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace test {

namespace small_disk_detail {

inline bool writeAll(const char* file, const std::string& text) {
    int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// A mount namespace for this process: directly as root, else inside a user namespace where
// we are root of our own mounts.
inline bool privateMounts() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        writeAll("/proc/self/setgroups", "deny");
        if (!writeAll("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeAll("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

} // namespace small_disk_detail

constexpr int kNoSmallDisk = 125;

// Runs `body` in a child process that sees a fresh tmpfs (mount options such as "size=64k")
// on `folder`. Returns body's result, or nullopt when this machine lets no test mount one
// (the caller skips). `body` reports through its result and through files outside `folder`.
inline std::optional<int> onSmallDisk(const std::filesystem::path& folder, const std::string& options,
                                      const std::function<int()>& body) {
    std::filesystem::create_directories(folder);
    pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        if (!small_disk_detail::privateMounts() ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            ::_exit(kNoSmallDisk);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return std::nullopt;
    if (!WIFEXITED(status)) return 128 + WTERMSIG(status);
    if (WEXITSTATUS(status) == kNoSmallDisk) return std::nullopt;
    return WEXITSTATUS(status);
}

// Inside onSmallDisk's body: the disk becomes read-only for everyone.
inline bool makeReadOnly(const std::filesystem::path& folder) {
    return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

} // namespace test
