/*
 * Mounts a 64 KiB tmpfs on a folder inside its own TempDir, so tests can meet a file system that
 * is full or read-only. When the process is not root, or the mount is refused, skipped_ holds the
 * reason and nothing is mounted. mounted_ alone decides whether the destructor unmounts; the
 * TempDir member then removes the folder, since members are destroyed after the destructor body.
 */
#include "small_card.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backup.h"

// path_ is built from dir_; this works only because dir_ is declared before path_ and so is
// constructed first.
SmallCard::SmallCard(bool readOnly, bool withFolder) : path_(dir_.file("card"))
{
    if (geteuid() != 0) {
        skipped_ = "mounting a 64 KiB tmpfs as the memory card needs root";
        return;
    }
    if (mkdir(path_.c_str(), 0755) != 0)
        throw std::runtime_error("cannot make " + path_);
    if (mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") != 0) {
        skipped_ = std::string("cannot mount a tmpfs here: ") + strerror(errno);
        return;
    }
    mounted_ = true;
    if (withFolder && mkdir((path_ + "/" BACKUP_DIR_NAME).c_str(), 0755) != 0)
        throw std::runtime_error("cannot make the backup folder");
    // The backup folder is made while the card is still writable; the remount then makes it
    // read-only and keeps the same size.
    if (readOnly && mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") != 0)
        throw std::runtime_error(std::string("cannot remount read-only: ") + strerror(errno));
}

SmallCard::~SmallCard()
{
    if (mounted_)
        umount2(path_.c_str(), MNT_DETACH);
}
