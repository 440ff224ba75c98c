#pragma once

#include <string>

#include "temp_file.h"

// A tiny memory card: a tmpfs of 64 KiB, optionally read-only, mounted on a folder of its
// own. Tests run as root, where permission bits stop nothing; a file system that is full
// or mounted read-only still does. Mounting needs root: skipped says why it could not be.
class SmallCard {
public:
    // withFolder: the backup folder exists on the card before it turns read-only
    SmallCard(bool readOnly, bool withFolder);
    ~SmallCard();
    SmallCard(const SmallCard &) = delete;
    SmallCard &operator=(const SmallCard &) = delete;

    const std::string &path() const { return path_; }
    const std::string &skipped() const { return skipped_; }

private:
    TempDir dir_;
    std::string path_, skipped_;
    bool mounted_ = false;
};
