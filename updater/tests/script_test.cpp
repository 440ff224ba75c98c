/*
 * Runs update scripts through FakeHost and checks three things: what run returns (empty when the
 * script reaches its end, otherwise the message that stopped it), the lines ui_print showed in
 * printed, and the host operations recorded in calls. The shipped updater-script is checked first,
 * then expression values, then malformed scripts and the bounds on depth and nesting. Every test
 * builds a fresh FakeHost. Each parameterized suite lists its cases as plain structs, and each
 * struct has a PrintTo so a failing case is named by one of its fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "temp_file.h"

namespace {

// Reads the shipped script from the source tree byte for byte, so these tests see the same text
// the package carries.
std::string givenScript()
{
    auto bytes = readFile(UPDATER_SOURCE_DIR "/updater-script");
    return {bytes.begin(), bytes.end()};
}

TEST(GivenScript, IsTheCommittedText)
{
    // Pins the script's length, so any edit to it forces the expectations below to be looked at
    // again.
    EXPECT_EQ(givenScript().size(), 216u);
}

TEST(GivenScript, ExtractsWritesAndDeletesInOrder)
{
    FakeHost h;
    // An empty return means the script ran to its end; printed holds the banner and the closing
    // line in that order.
    EXPECT_EQ(h.run(givenScript()), "");
    EXPECT_EQ(h.printed,
              (std::vector<std::string>{" vemol logo tool for u830 ", "Install complete!"}));
    EXPECT_EQ(h.calls, (std::vector<std::string>{
                           "extract logo_new.img /tmp/logo_new.img",
                           "write /tmp/logo_new.img logo",
                           "remove /tmp/logo_new.img",
                       }));
}

TEST(GivenScript, StopsAtAFailedExtract)
{
    FakeHost h;
    // Extraction of this one entry fails, so the assert around it aborts before any write or
    // remove.
    h.failingExtracts.insert("logo_new.img");
    // The abort message quotes the failing assert argument exactly as the script writes it.
    EXPECT_EQ(h.run(givenScript()),
              "assert failed: package_extract_file(\"logo_new.img\", \"/tmp/logo_new.img\")");
    EXPECT_EQ(h.calls, (std::vector<std::string>{"extract logo_new.img /tmp/logo_new.img"}));
    // the banner, then the extract's reason; never "Install complete!"
    ASSERT_EQ(h.printed.size(), 2u);
    EXPECT_EQ(h.printed[1], "no entry \"logo_new.img\"");
}

TEST(GivenScript, StopsAtAFailedWrite)
{
    FakeHost h;
    h.failingPartitions.insert("logo");
    EXPECT_EQ(h.run(givenScript()),
              "assert failed: write_raw_image(\"/tmp/logo_new.img\", \"logo\")");
    EXPECT_EQ(h.calls.size(), 2u); // no delete after the failed write
}

// What ui_print(<expression>) shows.
struct ValueCase {
    const char *expr;
    const char *printed;
};

// Names a failing case by its expression in the test output.
void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.expr;
}

class Values : public testing::TestWithParam<ValueCase> {};

TEST_P(Values, Evaluate)
{
    FakeHost h;
    // Two files exist for delete to find, so the delete case below can count them.
    h.existingFiles = {"/a", "/b"};
    // Each case becomes the only argument of one ui_print statement, so printed must hold exactly
    // one line.
    ASSERT_EQ(h.run(std::string("ui_print(") + GetParam().expr + ");"), "");
    ASSERT_EQ(h.printed.size(), 1u);
    EXPECT_EQ(h.printed[0], GetParam().printed);
}

// Truth follows the strings: empty is false and any other string is true, and comparisons and
// logic give "t" or "". Worked: ("a" == "b") + "z" joins "" and "z" into "z"; an if without else
// on a false condition yields ""; a then-branch of several expressions yields its last one, "b".
// Unquoted words such as c or /tmp/logo_new.img stand for their own text, and # inside quotes is
// text. delete yields "2" for the two of its three paths that exist, write_raw_image the partition
// name, package_extract_file "t".
INSTANTIATE_TEST_SUITE_P(
    Script, Values,
    testing::Values(ValueCase{"\"a\" + \"b\" + c", "abc"}, ValueCase{"\"a\", \"b\", \"c\"", "abc"},
                    ValueCase{"", ""}, ValueCase{"\"x\" == \"x\"", "t"},
                    ValueCase{"\"x\" == \"y\"", ""}, ValueCase{"\"x\" != \"y\"", "t"},
                    ValueCase{"\"\" && \"x\"", ""}, ValueCase{"\"x\" && \"y\"", "t"},
                    ValueCase{"\"\" || \"y\"", "t"}, ValueCase{"\"\" || \"\"", ""},
                    ValueCase{"!\"\"", "t"}, ValueCase{"!\"x\"", ""}, ValueCase{"!!\"x\"", "t"},
                    ValueCase{"\"a\" + \"b\" == \"ab\" && !\"\"", "t"},
                    ValueCase{"\"a\" == \"b\" || \"c\" == \"c\"", "t"},
                    ValueCase{"(\"a\" == \"b\") + \"z\"", "z"},
                    ValueCase{"if \"\" then \"yes\" else \"no\" endif", "no"},
                    ValueCase{"if \"x\" then \"yes\" endif", "yes"},
                    ValueCase{"if \"\" then \"yes\" endif", ""},
                    ValueCase{"if \"x\" then \"a\"; \"b\"; else \"c\" endif", "b"},
                    ValueCase{"\"\\x41\\\\\\\"\\t\"", "A\\\"\t"},
                    ValueCase{"/tmp/logo_new.img", "/tmp/logo_new.img"},
                    ValueCase{"\"# not a comment\"", "# not a comment"},
                    ValueCase{"delete(\"/a\", \"/missing\", \"/b\")", "2"},
                    ValueCase{"write_raw_image(\"/f\", \"logo\")", "logo"},
                    ValueCase{"package_extract_file(\"e\", \"/d\")", "t"}));

TEST(Script, MultiLineTextAndCommentsParse)
{
    FakeHost h;
    // # comments run to the end of the line, \n in a string is a newline, empty statements between
    // semicolons are allowed, and the last statement needs no semicolon.
    EXPECT_EQ(h.run("# banner\nui_print(\"a\\nb\") ;  # trailing\n\n;;ui_print(x)"), "");
    EXPECT_EQ(h.printed, (std::vector<std::string>{"a\nb", "x"}));
}

TEST(Script, EmptyScriptDoesNothing)
{
    FakeHost h;
    EXPECT_EQ(h.run(""), "");
    // A script holding only a comment counts as empty and runs nothing.
    EXPECT_EQ(h.run("# only a comment\n"), "");
    EXPECT_TRUE(h.calls.empty());
}

TEST(Script, AndOrSkipTheirRightSide)
{
    FakeHost h;
    // The left sides decide: "" makes && false and "t" makes || true, so neither right-hand call
    // reaches the host.
    EXPECT_EQ(h.run("\"\" && package_extract_file(\"a\", \"b\"); \"t\" || delete(\"x\")"), "");
    EXPECT_TRUE(h.calls.empty());
}

TEST(Script, AssertStopsAtTheFirstFalseArgumentAndNamesIt)
{
    FakeHost h;
    // The second argument is false, so the third, a host call, is never evaluated; the message
    // quotes only the failing argument, not the whole assert.
    EXPECT_EQ(h.run("assert(\"t\",\n  \"a\" == \"b\", package_extract_file(\"e\", \"d\"))"),
              "assert failed: \"a\" == \"b\"");
    EXPECT_TRUE(h.calls.empty());
}

TEST(Script, AssertQuotesItsArgumentAsWritten)
{
    FakeHost h;
    // Blanks around the argument are dropped, but everything inside it, line break included, is
    // quoted as written.
    EXPECT_EQ(h.run("assert( (\"a\" ==\n \"b\") )"), "assert failed: (\"a\" ==\n \"b\")");
    EXPECT_EQ(h.run("assert(!\"t\")"), "assert failed: !\"t\"");
}

TEST(Script, StatementsAfterAnAbortDoNotRun)
{
    FakeHost h;
    // Any non-empty return is a stop, and the ui_print after it must not have printed.
    EXPECT_NE(h.run("assert(\"\"); ui_print(\"after\")"), "");
    EXPECT_TRUE(h.printed.empty());
}

TEST(Script, NulInsideAPathIsRefused)
{
    FakeHost h;
    // The \x00 escape puts a NUL byte in the path; it is refused by argument position before the
    // host sees the call.
    EXPECT_EQ(h.run("package_extract_file(\"a\\x00b\", \"/d\")"),
              "package_extract_file: argument 1 holds a NUL byte");
    EXPECT_TRUE(h.calls.empty());
}

struct BadCase {
    const char *src;
    const char *error;
};

// Names a failing case by its expected error.
void PrintTo(const BadCase &c, std::ostream *os)
{
    *os << c.error;
}

class Malformed : public testing::TestWithParam<BadCase> {};

TEST_P(Malformed, IsRefusedWithItsPlace)
{
    FakeHost h;
    // Every parse error carries the "parse: " prefix, and a refused script runs none of its
    // statements, not even the ones before the error.
    EXPECT_EQ(h.run(GetParam().src), std::string("parse: ") + GetParam().error);
    EXPECT_TRUE(h.calls.empty());
    EXPECT_TRUE(h.printed.empty());
}

// Columns count from 1 on each line. Worked: ui_print("a" is 12 characters, so the end of the
// script is reported at column 13; in the second-line case two spaces and ui_print("a") fill
// columns 1 to 15, a blank follows, and the second ui_print begins at column 17.
INSTANTIATE_TEST_SUITE_P(
    Script, Malformed,
    testing::Values(
        BadCase{"ui_print(\"a\"", "line 1, column 13: expected ',' or ')' but found end of script"},
        BadCase{"ui_print(\"abc);\n", "line 1, column 10: string not closed"},
        BadCase{"ui_print(\"a\\q\")", "line 1, column 12: unknown escape in string"},
        BadCase{"ui_print(\"\\x4\")", "line 1, column 11: \\x needs two hexadecimal digits"},
        BadCase{"ui_print(\"a\");\nfoo(\"x\");", "line 2, column 1: unknown function \"foo\""},
        BadCase{"\n  ui_print(\"a\") ui_print(\"b\")",
                "line 2, column 17: expected ';' but found a word"},
        BadCase{"ui_print(\"a\" & \"b\")", "line 1, column 14: expected \"&&\""},
        BadCase{"ui_print(\"a\" | \"b\")", "line 1, column 14: expected \"||\""},
        BadCase{"ui_print(\"a\" = \"b\")", "line 1, column 14: expected \"==\""},
        BadCase{"if \"a\" then \"b\"",
                "line 1, column 16: expected 'endif' but found end of script"},
        BadCase{"if \"a\" \"b\" endif", "line 1, column 8: expected 'then' but found a string"},
        BadCase{"package_extract_file(\"a\")",
                "line 1, column 1: wrong number of arguments for package_extract_file"},
        BadCase{"assert()", "line 1, column 1: wrong number of arguments for assert"},
        BadCase{"ui_print(,)", "line 1, column 10: expected an expression but found ','"},
        BadCase{"ui_print(\"a\") @", "line 1, column 15: unexpected character '@'"},
        BadCase{")", "line 1, column 1: unexpected ')'"},
        BadCase{"ui_print(\"a\" +)", "line 1, column 15: expected an expression but found ')'"},
        BadCase{"then", "line 1, column 1: unexpected 'then'"},
        BadCase{"\"a\" \x01", "line 1, column 5: unexpected character byte 0x01"}));

// Five thousand parentheses or ! operators must end in a parse error that gives a place, rather
// than run out of stack.
TEST(Script, DeepNestingIsRefusedNotCrashed)
{
    FakeHost h;
    std::string deep(5000, '(');
    // rfind from position 0 returns 0 only when the message begins with the given prefix.
    EXPECT_EQ(h.run(deep + "\"x\"" + std::string(5000, ')')).rfind("parse: line 1, column ", 0),
              0u);
    EXPECT_NE(h.run(std::string(5000, '!') + "\"x\"").find("nested too deeply"), std::string::npos);
}

// Shapes that build a deep tree or a long list, each as long as the updater takes a script
// (1 MiB): deep ones are refused with the place where they pass the bound, long flat ones run.
constexpr size_t kLargestScript = 1024 * 1024;

// Builds head, then as many whole copies of piece as fit, then tail, so the text never exceeds
// kLargestScript. Worked: Statements uses a 12-byte piece, and 1048576 / 12 gives 87381 copies,
// which is also the number of bytes it prints.
std::string Repeated(const std::string &head, const std::string &piece, const std::string &tail)
{
    std::string text = head;
    text.reserve(kLargestScript);
    for (size_t n = (kLargestScript - head.size() - tail.size()) / piece.size(); n > 0; --n)
        text += piece;
    return text + tail;
}

// Builds ui_print(a followed by operators copies of op and a, then a closing parenthesis; with "+"
// and 997 operators, ui_print shows 998 a's.
std::string Chain(const char *op, size_t operators)
{
    std::string text = "ui_print(a";
    for (size_t i = 0; i < operators; ++i)
        text += std::string(op) + "a";
    return text + ")";
}

struct ShapeCase {
    const char *name;
    std::string (*make)();
    const char *error;   // "" for a script that runs
    size_t printedBytes; // what it shows when it runs
};

void PrintTo(const ShapeCase &c, std::ostream *os)
{
    *os << c.name;
}

class Shapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, AreRefusedWithTheirPlaceOrRun)
{
    FakeHost h;
    // The error must match exactly, empty for a script that runs, and the printed lines together
    // must hold printedBytes bytes.
    EXPECT_EQ(h.run(GetParam().make()), GetParam().error);
    size_t printed = 0;
    for (const auto &text : h.printed)
        printed += text.size();
    EXPECT_EQ(printed, GetParam().printedBytes);
}

#define TOO_DEEP "expression too deep (more than 1000 levels of operators and calls)"
// The nesting bound is reached near a hundred levels: Parentheses stops at its 100th '(' at column
// 9 + 100 = 109, and NestedCalls at the start of its 101st ui_print( at column 1 + 9 × 100 = 901.
#define NESTED   "expressions nested too deeply"

// Flat shapes run at full size. Arguments fits (1048576 − 11) / 2 = 524282 ",a" pieces after the
// first a and prints 524283 a's. Comments fits 524282 comment lines before printing one a. At the
// bound, 997 operators still run, and || gives the one-byte "t".
INSTANTIATE_TEST_SUITE_P(
    Script, Shapes,
    testing::Values(
        ShapeCase{"PlusChain", [] { return Repeated("ui_print(a", "+a", ");"); },
                  "parse: line 1, column 2005: " TOO_DEEP, 0},
        ShapeCase{"AndChainOnePerLine", [] { return Repeated("assert(a", "\n&& a", ")"); },
                  "parse: line 999, column 1: " TOO_DEEP, 0},
        ShapeCase{"OrChain", [] { return Repeated("ui_print(\"\"", " || \"\"", ")"); },
                  "parse: line 1, column 5995: " TOO_DEEP, 0},
        ShapeCase{"EqualsChainAsAStatement", [] { return Repeated("a", "==a", ""); },
                  "parse: line 1, column 2996: " TOO_DEEP, 0},
        ShapeCase{"NotEqualsOfJoins", [] { return Repeated("a", "!=a+a", ""); },
                  "parse: line 1, column 4987: " TOO_DEEP, 0},
        // Each chain and the nesting are short; together they are too deep.
        ShapeCase{"ChainsInsideParentheses",
                  [] {
                      // Ten groups of 150 "+a", each closing one parenthesis. Column 2021 is the
                      // 98th '+' of the seventh group, so 6 × 150 + 97 = 997 '+' come before it
                      // across the groups.
                      std::string text = "ui_print(" + std::string(10, '(') + "a";
                      for (int group = 0; group < 10; ++group) {
                          for (int i = 0; i < 150; ++i)
                              text += "+a";
                          text += ")";
                      }
                      return text + ")";
                  },
                  "parse: line 1, column 2021: " TOO_DEEP, 0},
        ShapeCase{"NotChain", [] { return Repeated("ui_print(", "!", "a)"); },
                  "parse: line 1, column 108: " NESTED, 0},
        ShapeCase{"Parentheses", [] { return Repeated("ui_print(", "(", ""); },
                  "parse: line 1, column 109: " NESTED, 0},
        ShapeCase{"NestedIf", [] { return Repeated("", "if ", ""); },
                  "parse: line 1, column 301: " NESTED, 0},
        ShapeCase{"NestedElseIf", [] { return Repeated("", "if a then b else ", ""); },
                  "parse: line 1, column 1687: " NESTED, 0},
        ShapeCase{"NestedCalls", [] { return Repeated("", "ui_print(", ""); },
                  "parse: line 1, column 901: " NESTED, 0},
        ShapeCase{"ChainAtTheBound", [] { return Chain("+", 997); }, "", 998},
        ShapeCase{"ChainOneOverTheBound", [] { return Chain("+", 998); },
                  "parse: line 1, column 2005: " TOO_DEEP, 0},
        ShapeCase{"OrChainAtTheBound", [] { return Chain(" || ", 997); }, "", 1},
        ShapeCase{"Statements", [] { return Repeated("", "ui_print(a);", ""); }, "", 87381},
        ShapeCase{"Arguments", [] { return Repeated("ui_print(a", ",a", ")"); }, "", 524283},
        ShapeCase{"EmptyStatements", [] { return Repeated("", ";", ""); }, "", 0},
        ShapeCase{"Comments", [] { return Repeated("", "#\n", "ui_print(a)"); }, "", 1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
