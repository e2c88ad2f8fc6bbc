// The brannoc program on integers at the ends of the library's 32-bit range, and on properties
// the PSL reader refuses: an integer result beyond the range is an error naming its line under
// every engine, never a wrapped value or a verdict on one; results at the ends of the range are
// answered.

#include "tests/brannoc/smv_reports.h"
#include "tests/support/run_program.h"
#include "tests/support/smv_integer_expressions.h"
#include "tests/support/test_scale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::ProgramOutcome;

// A model whose line 4 holds the given text, below a variable x over the range.
std::string integer_model(const std::string& range, int initial, const std::string& line4) {
    return "MODULE main\nVAR x : " + range + ";\nASSIGN init(x) := " + std::to_string(initial) +
           "; next(x) := x;\n" + line4 + "\n";
}

// One row of a check() table. Whether overflow is empty decides which expectations apply, so a row
// fills in either overflow or verdict and leaves the other "".
struct IntegerCase {
    // Serves as the stem of the model's file name as well as the label in failure messages.
    const char* name;
    std::string model;
    // Empty when every property is answered with the verdict below; else what the error of line
    // 4 names: the operation of a constant folded where the model is read, the operator of a
    // result of the encoding.
    std::string overflow;
    // Compared with the value of every report of the run, so all properties of one model must
    // share this verdict. Not read when overflow is set.
    const char* verdict;
};

// Joined directly after the overflow text, hence the leading space: "a result of +" becomes "a
// result of + is outside -2147483648..2147483647".
const std::string outside = " is outside -2147483648..2147483647";

// gtest builds a new fixture for each test, so each has its own directory of models. Tests go
// through run(), either directly or by way of the tables given to check().
class BrannocIntegers : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // picks.
        char pattern[] = "/tmp/brannoc_integers_XXXXXX";
        // A fatal failure here makes gtest skip the test body, so no model is written under an
        // empty dir_.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes the model to name.smv and runs the program on it. Reusing a name overwrites the
    // earlier model, which is fine because each run has finished with its outcome in hand before
    // the next write.
    ProgramOutcome run(const std::string& name, const std::string& model,
                       const std::vector<std::string>& options) {
        const std::string path = dir_ + "/" + name + ".smv";
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before the program reads it; a named stream would still be open at the
        // call below.
        std::ofstream(path) << model;
        std::vector<std::string> words = {"-quiet", "-bdd_soh", "none"};
        words.insert(words.end(), options.begin(), options.end());
        words.push_back(path);
        return test_support::run_program(BRANNOC_PATH, "brannoc", words);
    }

    // Each case under the BDD engine and, when bmc is set, under -bmc.
    void check(const std::vector<IntegerCase>& cases, bool bmc) {
        for (const IntegerCase& c : cases) {
            for (bool with_bmc : {false, true}) {
                if (with_bmc && !bmc) {
                    continue;
                }
                SCOPED_TRACE(std::string(c.name) + (with_bmc ? " -bmc" : ""));
                const ProgramOutcome outcome =
                    run(c.name, c.model,
                        with_bmc ? std::vector<std::string>{"-bmc"} : std::vector<std::string>{});
                // An answered case: exit status 0 and the expected verdict on each report.
                if (c.overflow.empty()) {
                    EXPECT_EQ(0, outcome.status) << outcome.err;
                    const std::vector<brannoc_reports::Report> reports =
                        brannoc_reports::reports_of({}, {}, outcome.out);
                    // Without this, output with no report at all would pass, since the loop below
                    // would have nothing to compare.
                    EXPECT_FALSE(reports.empty()) << outcome.out;
                    for (const brannoc_reports::Report& report : reports) {
                        EXPECT_EQ(c.verdict, report.value) << report.line;
                    }
                    continue;
                }
                EXPECT_EQ(1, outcome.status) << outcome.err;
                EXPECT_NE(std::string::npos,
                          outcome.err.find(": line 4: Integer overflow: " + c.overflow + outside))
                    << outcome.err;
                // Verdict lines carry " is true" or " is false", so the absence of " is " shows
                // that no verdict was printed beside the error.
                EXPECT_EQ(std::string::npos, outcome.out.find(" is ")) << outcome.out;
            }
        }
    }

private:
    std::string dir_;
};

// Most cases pass an end by one: 1 + 2147483647 and 2 * 1073741824 both give 2147483648, and
// -2147483647 - 2 gives -2147483649. The value that overflows need not be one x takes in a run: in
// "ltl" x stays 0, yet -1 lies in its range and gives -2147483647 - 2, and the error is expected
// all the same.
TEST_F(BrannocIntegers, ResultsBeyondTheRangeAreErrorsOfTheirLine) {
    check(
        {
            {"literals", integer_model("0..3", 1, "INVARSPEC 2147483647 + 1 > 0"), "a result of +",
             ""},
            {"sum", integer_model("0..1", 1, "INVARSPEC x + 2147483647 > 0"), "a result of +", ""},
            {"product", integer_model("0..2", 2, "INVARSPEC x * 1073741824 > 0"), "a result of *",
             ""},
            {"difference", integer_model("0..2", 2, "INVARSPEC -2147483647 - x < 0"),
             "a result of -", ""},
            {"negation", integer_model("0..2", 2, "INVARSPEC -(-2147483647 - 1) > 0"),
             "a result of - (unary)", ""},
            {"quotient", integer_model("0..2", 2, "INVARSPEC (-2147483647 - 1) / -1 > 0"),
             "a result of /", ""},
            {"define", integer_model("0..1", 1, "DEFINE d := 2147483647 + x;\nINVARSPEC d < 0"),
             "a result of +", ""},
            {"next",
             integer_model("0..1", 1, "TRANS next(x) = x * 2147483647 + 1\nINVARSPEC x < 2"),
             "a result of +", ""},
            {"invariant", integer_model("0..1", 1, "INVAR x - 2147483647 - 2 < 0\nINVARSPEC x < 2"),
             "a result of -", ""},
            {"ltl", integer_model("-1..0", 0, "LTLSPEC G (x * 2147483647 - 2 < 0)"),
             "a result of -", ""},
        },
        true);
    check(
        {
            {"ctl", integer_model("-1..0", 0, "SPEC AG (x - 2147483647 - 1 < 0)"), "a result of -",
             ""},
            {"compute", integer_model("0..1", 0, "COMPUTE MIN [ x = 0, x + 2147483647 > 0 ]"),
             "a result of +", ""},
            {"range bound", "MODULE main\nVAR x : boolean;\n\nVAR y : 0..2147483647 + 1;\n",
             "2147483647 + 1", ""},
        },
        false);
}

// The counterpart of the cases above, one step inside: 1 + 2147483646 is 2147483647 and
// -2147483647 - 1 is -2147483648. The remainder case matters because dividing -2147483648 by -1
// overflows while its remainder, 0, is in range. The least integer is written as a difference
// because 2147483648, without its sign, is already beyond the range.
TEST_F(BrannocIntegers, ResultsAtTheEndsOfTheRangeAreAnswered) {
    check(
        {
            {"largest", integer_model("0..1", 1, "INVARSPEC 2147483646 + 1 > 0"), "", "true"},
            {"least", integer_model("0..1", 1, "INVARSPEC -2147483647 - 1 < 0"), "", "true"},
            {"up to the largest", integer_model("0..1", 1, "INVARSPEC x + 2147483646 > 0"), "",
             "true"},
            {"down to the least", integer_model("0..1", 1, "INVARSPEC -2147483647 - x < 0"), "",
             "true"},
            {"remainder of the least",
             integer_model("0..1", 1, "INVARSPEC (-2147483647 - 1) mod -1 = 0"), "", "true"},
            {"least signed word",
             integer_model("0..1", 1,
                           "INVARSPEC toint(0sd32_0 - 0sd32_2147483647 - "
                           "0sd32_1) = -2147483647 - 1"),
             "", "true"},
            {"range to the largest",
             "MODULE main\nVAR x : 2147483646..2147483647;\nASSIGN init(x) := 2147483646;\n"
             "INVARSPEC x - 2147483646 >= 0\n",
             "", "true"},
            {"array to the largest",
             "MODULE main\nVAR a : array 2147483646..2147483647 of boolean;\n"
             "ASSIGN init(a[2147483647]) := TRUE; next(a[2147483647]) := TRUE;\n"
             "INVARSPEC a[2147483647]\n",
             "", "true"},
        },
        true);
}

// Random literal-only expressions that have a value are answered as GMP computes them, those
// without one are errors, under both engines.
TEST_F(BrannocIntegers, RandomLiteralExpressionsAreAnsweredAsGmpComputes) {
    const size_t properties = test_support::sample_size<size_t>(60, 2000);
    const size_t failing = test_support::sample_size<size_t>(4, 100);
    smv_integers::Expressions expressions(61100000);
    std::string model = "MODULE main\nVAR x : boolean;\n";
    std::vector<std::string> without_value;
    std::set<std::string> texts; // the program checks a property written twice once
    size_t with_value = 0;
    // Runs until both quotas are full; an expression whose quota is already met is dropped.
    while (with_value < properties || without_value.size() < failing) {
        const int root = expressions.make(4);
        // The literal test comes first, so a refused expression is not entered in texts.
        // insert().second is false for a text seen before; a repeat would yield one verdict for
        // two properties and leave the count of holding ones short.
        if (!expressions.refused_literal(root).empty() ||
            !texts.insert(expressions.text(root)).second) {
            continue;
        }
        std::set<std::string> failures;
        const smv_integers::Outcome folded = expressions.folded(root, &failures);
        const smv_integers::Outcome evaluated = expressions.evaluated(root, true);
        // An expression is used when folding and evaluation agree on whether it has a value. If
        // just one of them succeeds, it goes into neither sample.
        if (folded.ok && evaluated.ok && with_value < properties) {
            const int32_t v = folded.value.to_int32();
            // to_string would give -2147483648, a minus before a literal one past the largest
            // integer, so the least value is spelled as a difference.
            const std::string value = v == INT32_MIN ? "(-2147483647 - 1)" : std::to_string(v);
            model += "INVARSPEC " + expressions.text(root) + " = " + value + "\n";
            ++with_value;
        } else if (!folded.ok && !evaluated.ok && without_value.size() < failing) {
            // Each gets a model of its own, since an error ends the run without verdicts and would
            // hide the others. The "= 0" merely turns the integer into a property.
            without_value.push_back("MODULE main\nVAR x : boolean;\nINVARSPEC " +
                                    expressions.text(root) + " = 0\n");
        }
    }
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"-bmc"}}) {
        SCOPED_TRACE(options.empty() ? "BDD" : "-bmc");
        const ProgramOutcome outcome = run("values", model, options);
        EXPECT_EQ(0, outcome.status) << outcome.err.substr(0, 2000);
        // A property with a case is printed on several lines, its verdict at the end of the last.
        size_t holding = 0;
        std::istringstream lines(outcome.out);
        for (std::string line; std::getline(lines, line);) {
            const std::string end = " is true";
            // Adds 1 for a line ending in " is true". The size test must come first: the sizes are
            // unsigned, so a line shorter than the 8 characters of end would wrap the subtraction.
            holding += line.size() >= end.size() &&
                       line.compare(line.size() - end.size(), end.size(), end) == 0;
            EXPECT_EQ(std::string::npos, line.find(" is false")) << line;
        }
        EXPECT_EQ(properties, holding) << outcome.out.substr(0, 2000);
        for (const std::string& failing_model : without_value) {
            const ProgramOutcome refused = run("no_value", failing_model, options);
            EXPECT_EQ(1, refused.status) << failing_model;
            // Either message will do, as the sample does not record why an expression has no
            // value.
            EXPECT_TRUE(refused.err.find("Integer overflow: ") != std::string::npos ||
                        refused.err.find("Division by zero") != std::string::npos)
                << failing_model << refused.err;
            EXPECT_EQ(std::string::npos, refused.out.find(" is ")) << failing_model;
        }
    }
}

// A define of a trace whose value is beyond the range is reported at its line, never printed
// wrapped; the verdict before it stands.
TEST_F(BrannocIntegers, TraceDefinesBeyondTheRangeAreReported) {
    // x starts at 1, so x = 0 fails at once and a trace is due. The property does not use d; its
    // value, 2147483647 + 1, is needed just for the trace, and the error therefore shows the
    // operands.
    const ProgramOutcome outcome =
        run("trace", integer_model("0..1", 1, "DEFINE d := 2147483647 + x;\nINVARSPEC x = 0"), {});
    EXPECT_NE(std::string::npos, outcome.out.find("-- invariant x = 0  is false")) << outcome.out;
    EXPECT_NE(std::string::npos,
              outcome.err.find(": line 4: Integer overflow: 2147483647 + 1" + outside))
        << outcome.err;
    EXPECT_EQ(std::string::npos, outcome.out.find("d = ")) << outcome.out;
}

// An array bound beyond the integers is refused, not cut down to one.
TEST_F(BrannocIntegers, WordArrayBoundsBeyondTheRangeAreRefused) {
    // 4294967296 is 2 to the power 32, so cut to 32 bits the bounds would read 0..1, a valid
    // array. The property is a tautology, so such a cut would show up as a true verdict.
    const ProgramOutcome outcome =
        run("bound",
            "MODULE main\nVAR a : array 0ud64_4294967296..0ud64_4294967297 of boolean;\n"
            "INVARSPEC a[0ud64_4294967296] | !a[0ud64_4294967296]\n",
            {});
    EXPECT_EQ(1, outcome.status);
    EXPECT_NE(std::string::npos,
              outcome.err.find(": line 2: array bound 0ud64_4294967296 is outside the integers"))
        << outcome.err;
    EXPECT_EQ(std::string::npos, outcome.out.find(" is ")) << outcome.out;
}

// An error inside a temporal property names the property's own line, not that of the property
// read after it.
TEST_F(BrannocIntegers, ErrorsInsidePropertiesNameTheirLine) {
    const struct {
        const char* property;
        const char* error;
        bool bmc; // bounded checking takes the property (it leaves the weak SERE aside)
    } cases[] = {
        {"LTLSPEC G (x + 2147483647 > 0)", "Integer overflow: a result of +", true},
        {"PSLSPEC always (x + 2147483647 > 0);", "Integer overflow: a result of +", true},
        {"LTLSPEC G (x / 0 > 0)", "Division by zero", true},
        {"PSLSPEC always (x / 0 > 0);", "Division by zero", true},
        {"LTLSPEC NAME p := F (x * 2147483647\n > 1)", "Integer overflow: a result of *", true},
        {"SPEC AG (x + 2147483647 > 0)", "Integer overflow: a result of +", false},
        {"COMPUTE MIN [x = 0, x + 2147483647 > 0]", "Integer overflow: a result of +", false},
        {"PSLSPEC {x = 1 ; x = 2} |-> {x = 3};",
         "The specified PSL property requires features that are not implemented yet", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        const std::string model = "MODULE main\nVAR x : 0..3;\nASSIGN init(x) := 1; next(x) := "
                                  "(x + 1) mod 4;\n\n" +
                                  std::string(c.property) + "\n\n\n\nINVARSPEC x = 0\n";
        for (bool bmc : {false, true}) {
            if (bmc && !c.bmc) {
                continue;
            }
            const ProgramOutcome outcome = run(
                "line", model, bmc ? std::vector<std::string>{"-bmc"} : std::vector<std::string>{});
            EXPECT_EQ(1, outcome.status) << outcome.err;
            EXPECT_NE(std::string::npos, outcome.err.find(": line 5: " + std::string(c.error)))
                << (bmc ? "-bmc\n" : "") << outcome.err;
        }
    }
}

// A PSL property that does not read is not checked, as a model that does not read.
TEST_F(BrannocIntegers, PropertiesThePslReaderRefusesAreNotChecked) {
    const struct {
        const char* property;
        const char* report;
    } cases[] = {
        {"always (x $ -> next x)", "PSL parse error line 4: Invalid character: $"},
        {"always (x -> @ next x)", "PSL parse error line 4: Invalid character: @"},
        {"always (x -> -> next x)", "PSL parse error line 4: syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        const std::string model = "MODULE main\nVAR x : boolean;\nASSIGN init(x) := FALSE;\n"
                                  "PSLSPEC " +
                                  std::string(c.property) + ";\nINVARSPEC x | !x\n";
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, std::vector<std::string>{"-bmc"}}) {
            const ProgramOutcome outcome = run("psl", model, options);
            EXPECT_EQ(1, outcome.status) << outcome.err;
            EXPECT_NE(std::string::npos, outcome.err.find(c.report)) << outcome.err;
            EXPECT_EQ(std::string::npos, outcome.out.find(" is ")) << outcome.out;
        }
    }
}

} // namespace
