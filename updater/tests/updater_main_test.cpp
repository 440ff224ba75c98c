/*
 * Drives updater_main end to end. Each test writes a zip package that may hold an update script,
 * passes an API version, a pipe descriptor and the package path, and reads back everything the
 * updater wrote to the pipe. A successful run, bad arguments, a bad or scriptless package, a parse
 * error and an aborted script are told apart by the return code and by the pipe text. On the pipe,
 * each ui_print line is followed by a bare ui_print line.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "temp_file.h"
#include "updater.h"
#include "zip_builder.h"

namespace {

struct Outcome {
    int rc;
    std::string pipe;
};

// Runs the updater's main with the given arguments; "{fd}" stands for the pipe.
Outcome runMain(std::vector<std::string> args)
{
    // The write end is closed when the inner block ends, before reading starts, so read reaches
    // end of file instead of waiting forever; until then the updater's output waits in the pipe.
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    Fd reader(fds[0]);
    int rc;
    {
        Fd writer(fds[1]);
        // argv[0] is the program name, so the test's arguments become argv[1] onward, and argv
        // ends with the null pointer that main expects.
        std::vector<std::string> owned{"update-binary"};
        for (auto &a : args)
            owned.push_back(a == "{fd}" ? std::to_string(writer.get()) : a);
        std::vector<char *> argv;
        for (auto &a : owned)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        rc = updater_main(static_cast<int>(owned.size()), argv.data(), &mtd_system_places);
    }
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(reader.get(), buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    return {rc, out};
}

std::string packageWith(const TempDir &dir, const std::string &script)
{
    // The directory entry is stored and the script, when given, is deflated; an empty script
    // leaves the package without one, which the NoScript case relies on. Each call rewrites the
    // same p.zip, so a later call replaces the package an earlier call returned.
    std::vector<ZipItem> entries{{"META-INF/", {}, false}};
    if (!script.empty())
        entries.push_back(
            {UPDATER_SCRIPT_ENTRY, std::vector<uint8_t>(script.begin(), script.end()), true});
    writeFile(dir.file("p.zip"), buildZip(entries));
    return dir.file("p.zip");
}

TEST(UpdaterMain, RunsAScriptAndSaysSo)
{
    TempDir dir;
    Outcome o = runMain({"3", "{fd}", packageWith(dir, "ui_print(\"hi\");\nui_print(\"there\")")});
    EXPECT_EQ(o.rc, UPDATER_OK);
    // The progress report comes first, then each ui_print text on its own line, each followed by a
    // bare ui_print.
    EXPECT_EQ(o.pipe, "progress 1.000 0\nui_print hi\nui_print\nui_print there\nui_print\n");
}

struct Refusal {
    const char *label;
    std::vector<std::string> args; // "{pkg}" for a good package
    int rc;
    const char *reason;
};

void PrintTo(const Refusal &r, std::ostream *os)
{
    *os << r.label;
}

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithItsReasonOnThePipe)
{
    TempDir dir;
    std::string pkg = packageWith(dir, "ui_print(\"x\")");
    std::vector<std::string> args;
    for (auto a : GetParam().args)
        args.push_back(a == "{pkg}" ? pkg : a == "{noscript}" ? packageWith(dir, "") : a);
    Outcome o = runMain(args);
    EXPECT_EQ(o.rc, GetParam().rc);
    EXPECT_NE(o.pipe.find(GetParam().reason), std::string::npos) << o.pipe;
    // The absence of a "ui_print x" line shows that the refusal came before the script ran.
    EXPECT_EQ(o.pipe.find("ui_print x\n"), std::string::npos) << "the script ran";
}

INSTANTIATE_TEST_SUITE_P(
    UpdaterMain, Refused,
    testing::Values(
        Refusal{"TooFewArguments", {"3", "{fd}"}, UPDATER_BAD_ARGUMENTS, "usage:"},
        Refusal{"TooManyArguments", {"3", "{fd}", "{pkg}", "x"}, UPDATER_BAD_ARGUMENTS, "usage:"},
        Refusal{"ApiVersion0", {"0", "{fd}", "{pkg}"}, UPDATER_BAD_ARGUMENTS, "API version 0"},
        Refusal{"ApiVersion4", {"4", "{fd}", "{pkg}"}, UPDATER_BAD_ARGUMENTS, "API version 4"},
        Refusal{"ApiVersionText", {"3x", "{fd}", "{pkg}"}, UPDATER_BAD_ARGUMENTS, "API version 3x"},
        Refusal{"MissingPackage",
                {"3", "{fd}", "/nonexistent.zip"},
                UPDATER_BAD_PACKAGE,
                "cannot open package /nonexistent.zip"},
        Refusal{"NoScript", {"3", "{fd}", "{noscript}"}, UPDATER_NO_SCRIPT, "no updater script"}),
    [](const testing::TestParamInfo<Refusal> &info) { return std::string(info.param.label); });

TEST(UpdaterMain, ApiVersionsOneToThreeAreServed)
{
    TempDir dir;
    std::string pkg = packageWith(dir, "ui_print(\"x\")");
    // Versions 1 to 3 run; 0, 4 and the non-number 3x are refused in the cases above.
    for (const char *api : {"1", "2", "3"})
        EXPECT_EQ(runMain({api, "{fd}", pkg}).rc, UPDATER_OK) << api;
}

TEST(UpdaterMain, UnparsableScriptIsRefusedWithItsLine)
{
    TempDir dir;
    Outcome o = runMain({"3", "{fd}", packageWith(dir, "ui_print(\"x\");\n\nassert(")});
    EXPECT_EQ(o.rc, UPDATER_BAD_SCRIPT);
    // Worked: the third line, assert(, is 7 characters, so the end of the script is reported at
    // column 8; the parse error reaches the pipe through ui_print with the updater script prefix.
    EXPECT_NE(o.pipe.find("ui_print updater script: line 3, column 8: "), std::string::npos)
        << o.pipe;
}

TEST(UpdaterMain, AbortedScriptExitsNonZeroAfterItsReason)
{
    TempDir dir;
    Outcome o =
        runMain({"3", "{fd}", packageWith(dir, "ui_print(\"x\");\nassert(\"a\" == \"b\");")});
    EXPECT_EQ(o.rc, UPDATER_SCRIPT_ABORTED);
    // The assert's reason is printed on the pipe before the updater returns the aborted code.
    EXPECT_NE(o.pipe.find("ui_print assert failed: \"a\" == \"b\"\nui_print\n"), std::string::npos)
        << o.pipe;
}

TEST(UpdaterMain, ClosedPipeNumberIsAWrongArgument)
{
    TempDir dir;
    // Built by hand because runMain always passes a real pipe; 999 is a descriptor number this
    // test never opens.
    std::vector<std::string> owned{"update-binary", "3", "999",
                                   packageWith(dir, "ui_print(\"x\")")};
    std::vector<char *> argv;
    for (auto &a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(updater_main(4, argv.data(), &mtd_system_places), UPDATER_BAD_ARGUMENTS);
}

} // namespace
