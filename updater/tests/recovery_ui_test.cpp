/*
 * Checks the text that the recovery UI helpers write by capturing it through a pipe. piped runs
 * the function, closes the write end and reads until end of file. Nothing is read until f returns,
 * so the whole output must fit in the pipe's buffer. The print tests cover line splitting, the
 * closing bare "ui_print", character replacement and the length cap on long lines. The progress
 * tests cover the number formats.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "recovery_ui.h"
#include "temp_file.h"

namespace {

// Runs f with the write end of a pipe and returns what came out of it.
template <typename F> std::string piped(F f)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    Fd reader(fds[0]);
    {
        // The writer is closed at the end of this scope, so the read loop below sees end of file.
        Fd writer(fds[1]);
        f(writer.get());
    }
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(reader.get(), buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    return out;
}

std::string printed(const std::string &text)
{
    return piped([&](int fd) { recovery_print(fd, text.data(), text.size()); });
}

TEST(RecoveryUi, EachLineThenABareUiPrint)
{
    // Each line gets "ui_print " with its own spaces kept, empty lines are dropped, and a bare
    // "ui_print" always ends the output, even for empty text.
    EXPECT_EQ(printed(" banner "), "ui_print  banner \nui_print\n");
    EXPECT_EQ(printed("a\nb\n"), "ui_print a\nui_print b\nui_print\n");
    EXPECT_EQ(printed(""), "ui_print\n");
    EXPECT_EQ(printed("a\n\nb"), "ui_print a\nui_print b\nui_print\n");
}

TEST(RecoveryUi, NulAndCarriageReturnCannotCutALine)
{
    // NUL and CR become spaces.
    EXPECT_EQ(printed(std::string("a\0b\rc", 5)), "ui_print a b c\nui_print\n");
}

TEST(RecoveryUi, LongLinesStayUnder1024BytesAndKeepUtf8Whole)
{
    std::string text;
    for (int i = 0; i < 700; i++)
        text += "\xe5\xb1\x8f"; // a three-byte character, 2100 bytes in all
    std::string out = printed(text);
    std::string joined;
    size_t pos = 0;
    while (pos < out.size()) {
        size_t nl = out.find('\n', pos);
        ASSERT_NE(nl, std::string::npos);
        std::string line = out.substr(pos, nl - pos);
        EXPECT_LT(line.size() + 1, 1024u);
        if (line != "ui_print") {
            ASSERT_EQ(line.rfind("ui_print ", 0), 0u);
            // Strips the nine bytes of "ui_print ", so each part must hold whole three-byte
            // characters.
            std::string part = line.substr(9);
            EXPECT_EQ(part.size() % 3, 0u) << "a character was split";
            joined += part;
        }
        pos = nl + 1;
    }
    EXPECT_EQ(joined, text);
}

TEST(RecoveryUi, ProgressCommands)
{
    // progress takes thousandths: 250 prints 0.250. set_progress prints done / total, so 1 of 3
    // prints 0.333, and both a zero total and done above total print 1.000.
    EXPECT_EQ(piped([](int fd) { recovery_progress(fd, 1000, 0); }), "progress 1.000 0\n");
    EXPECT_EQ(piped([](int fd) { recovery_progress(fd, 250, 12); }), "progress 0.250 12\n");
    EXPECT_EQ(piped([](int fd) { recovery_set_progress(fd, 1, 3); }), "set_progress 0.333\n");
    EXPECT_EQ(piped([](int fd) { recovery_set_progress(fd, 0, 0); }), "set_progress 1.000\n");
    EXPECT_EQ(piped([](int fd) { recovery_set_progress(fd, 5, 4); }), "set_progress 1.000\n");
}

} // namespace
