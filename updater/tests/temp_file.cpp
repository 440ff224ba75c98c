/*
 * Test helpers: a uniquely named temporary directory that is removed with its contents, whole-file
 * binary reads and writes that throw on failure, and a descriptor that is closed on destruction.
 */
#include "temp_file.h"

#include <fstream>
#include <stdexcept>
#include <unistd.h>

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "updater-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so afterwards templ holds the name of the
    // directory it created.
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(path_, ec);
}

std::vector<uint8_t> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string &path, const std::vector<uint8_t> &data)
{
    // trunc drops the old contents, so a shorter write leaves no stale tail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // Checked after the write, so failing to open and failing to write both throw.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void writeFile(const std::string &path, const std::string &text)
{
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

Fd::~Fd()
{
    // A negative value means no descriptor, as for a default-constructed Fd.
    if (fd_ >= 0)
        close(fd_);
}
