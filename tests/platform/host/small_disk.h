// A file system of the test's own with little room: a tmpfs mounted on a
// folder (root only), unmounted with the object, that can be filled but for
// a given number of bytes.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace emberline_test {

class SmallDisk {
public:
    // Mounts `bytes` of tmpfs on `where` (made when missing), open to every
    // user, as root; otherwise Mounted() is false.
    SmallDisk(const std::string &where, long bytes) : path_(where) {
        std::filesystem::create_directories(where);
        if (geteuid() != 0)
            return;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        mounted_ = mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
        EXPECT_TRUE(mounted_) << where << ": " << std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_)
            umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool Mounted() const { return mounted_; }
    const std::string &Path() const { return path_; }

    // Takes all its room but `keep` bytes (in whole pages) with the file
    // ".fill".
    void FillBut(long keep) const {
        struct statvfs room = {};
        ASSERT_EQ(statvfs(path_.c_str(), &room), 0);
        const long free = static_cast<long>(room.f_bavail * room.f_frsize);
        ASSERT_GE(free, keep);
        const int fd = open((path_ + "/.fill").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        if (free > keep) {
            EXPECT_EQ(fallocate(fd, 0, 0, free - keep), 0) << std::strerror(errno);
        }
        close(fd);
    }
    // Gives the room back.
    void Empty() const { std::filesystem::remove(path_ + "/.fill"); }

private:
    std::string path_;
    bool mounted_ = false;
};

} // namespace emberline_test
