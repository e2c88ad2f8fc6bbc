// Models made to break the checkers, generated here: wide literals, long statement lists,
// long literals and guards without a form in the logic. Each must end with the right verdict or
// a model error (status 255), and, in the sanitizer build, without a report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/src/driver/checker_runs.h"
#include "tests/support/explorer/bip_explorer.h"
#include "tests/support/test_scale.h"

namespace {

namespace fs = std::filesystem;

struct HostileProgram {
    std::string path;
    std::string name;
};

const std::vector<HostileProgram> hostile_checkers = {{ORVANTH4BIP_PATH, "orvanth4bip"},
                                                      {TARNWICK2_PATH, "tarnwick2"}};

// One component A with the data `data` whose initial action is `initial` and whose only
// transition runs `action` (if any) under `guard`, on p from s0 to the target goal.
std::string model_with(const std::string& data, const std::string& initial,
                       const std::string& guard, const std::string& action) {
    return "package Hostile\n"
           "  port type P()\n"
           "  atom type A()\n"
           "    " +
           data +
           "\n"
           "    export port P p()\n"
           "    place s0, goal\n"
           "    initial to s0 do { " +
           initial +
           " }\n"
           "    on p from s0 to goal provided (" +
           guard + ")" + (action.empty() ? "" : " do { " + action + " }") +
           "\n"
           "  end\n"
           "  connector type Solo(P p)\n"
           "    define p\n"
           "  end\n"
           "  compound type Top()\n"
           "    component A a()\n"
           "    connector Solo go(a.p)\n"
           "  end\n"
           "end\n"
           "BIPTARGET (a.goal)\n";
}

std::string one_transition_model(const std::string& guard, const std::string& action) {
    return model_with("data int x", "x = 0;", guard, action);
}

std::string repeat_text(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

struct HostileCase {
    std::string name;
    std::string model;
    // A verdict, or empty for an error (status 255) whose message holds `error`.
    std::string verdict;
    std::string error;
    // "Unknown." is taken in place of the verdict.
    bool unknown_allowed = false;
    // The one program to run, or empty for both.
    std::string only = "";
    // Options of the runs, before the model.
    std::vector<std::string> options = {};
};

class HostileModels : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tarnwick_hostile_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }

    void check(const std::vector<HostileCase>& cases) {
        std::vector<checker_runs::Run> runs;
        std::vector<const HostileCase*> cases_of_runs;
        for (const HostileCase& c : cases) {
            const std::string path = dir_ + "/" + c.name + ".bip";
            std::ofstream(path) << c.model;
            for (const HostileProgram& program : hostile_checkers) {
                if (!c.only.empty() && c.only != program.name) {
                    continue;
                }
                cases_of_runs.push_back(&c);
                std::vector<std::string> words = {"--time_limit=60", "--verbosity_level=-2"};
                words.insert(words.end(), c.options.begin(), c.options.end());
                words.push_back(path);
                runs.push_back({program.path, program.name, words, ""});
            }
        }
        const auto outcomes = checker_runs::run_all(runs, checker_runs::parallel_jobs(), 300);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const HostileCase& c = *cases_of_runs[i];
            SCOPED_TRACE(c.name + ": " + runs[i].name);
            if (c.verdict.empty()) {
                EXPECT_EQ(outcomes[i].status, 255) << outcomes[i].err;
                EXPECT_NE(outcomes[i].err.find(c.error), std::string::npos) << outcomes[i].err;
                EXPECT_EQ(checker_runs::verdict(outcomes[i].out), "");
                // The message shows a long text cut short.
                EXPECT_LT(outcomes[i].err.size(), 1000u);
            } else {
                EXPECT_EQ(outcomes[i].status, 0) << outcomes[i].err;
                const std::string verdict = checker_runs::verdict(outcomes[i].out);
                if (!(c.unknown_allowed && verdict == "Unknown.")) {
                    EXPECT_EQ(verdict, c.verdict);
                }
            }
            EXPECT_EQ(outcomes[i].err.find("Sanitizer"), std::string::npos) << outcomes[i].err;
        }
    }

private:
    std::string dir_;
};

// An integer literal beyond the logic's integers would turn into a real, and `/` into real
// division: the model is refused, whatever the literal's notation or place.
TEST_F(HostileModels, WideLiteralsAreRefused) {
    const std::string out_of_range = "the integer is out of range";
    check({
        {"decimal", one_transition_model("(4294967297 / 2) * 2 == 4294967297", ""), "",
         out_of_range},
        {"hexadecimal", one_transition_model("(0x100000001 / 2) * 2 == 0x100000001", ""), "",
         out_of_range},
        {"assigned", one_transition_model("x == 0", "x = 4294967297;"), "", out_of_range},
        {"just_above", one_transition_model("x < 2147483647", ""), "", out_of_range},
        {"long_hexadecimal", one_transition_model("x < 0x" + std::string(100000, 'F'), ""), "",
         out_of_range},
        {"long_decimal", one_transition_model("x < " + std::string(100000, '9'), ""), "",
         out_of_range},
        // The widest literal carried, with leading zeros.
        {"widest", one_transition_model("x < 0002147483646 && x < 0x7FFFFFFE", ""), "Not safe.",
         ""},
        {"integer_division", one_transition_model("(2147483645 / 2) * 2 == 2147483645", ""),
         "Safe.", "", true},
    });
}

// A flat list of statements builds one formula as deep as the list is long: beyond the bound
// the model is refused, below it the verdict stands.
TEST_F(HostileModels, LongStatementListsAreBounded) {
    check({
        {"deep", one_transition_model("x == 0", repeat_text("x = x + 1; ", 4000)), "",
         "nests deeper than 1000"},
        {"shallow",
         one_transition_model("x == 0", repeat_text("x = x + 1; ", 300) + "x = x - 300;"),
         "Not safe.", ""},
        // Each conditional update reads the value the one before left.
        {"conditional_shallow",
         one_transition_model("x == 0", repeat_text("if (x > 0) then x = x + 1; fi ", 250)),
         "Not safe.", ""},
        {"conditional_deep",
         one_transition_model("x == 0", repeat_text("if (x > 0) then x = x + 1; fi ", 2000)), "",
         "nests deeper than 1000"},
    });
}

// A guard the library refuses ends the run with its message, and frees what the search built;
// a product of variables is decided.
TEST_F(HostileModels, RefusedGuardsEndCleanly) {
    check({
        {"division_by_zero", one_transition_model("x / 0 <= 2", ""), "", "Division by zero"},
        {"product", one_transition_model("x * x <= 2", ""), "Not safe.", ""},
    });
}

// A NUL byte is no model text: the model is refused at its position, also one that never ends.
TEST_F(HostileModels, NulBytesAreRefused) {
    std::string model = one_transition_model("x == 0", "");
    model.insert(model.find("atom"), std::string(1, '\0'));
    check({{"nul", model, "", ".bip:3.3: syntax error, unexpected NUL byte"}});
    for (const HostileProgram& program : hostile_checkers) {
        const auto outcomes = checker_runs::run_all(
            {{program.path, program.name, {"--verbosity_level=-2", "/dev/zero"}, ""}}, 1, 300);
        EXPECT_EQ(outcomes[0].status, 255) << program.name;
        EXPECT_EQ(outcomes[0].err, "/dev/zero:1.1: syntax error, unexpected NUL byte\n")
            << program.name;
    }
}

const std::vector<std::string> engines = {"AllSmt", "Cartesian", "SimpleStructural",
                                          "LowLevelStructural", "Hybrid"};

// The cases under every abstraction engine, or, in the suite, each case under one engine in
// turn. Each stated verdict is the explorer's.
std::vector<HostileCase> under_every_engine(const std::vector<HostileCase>& cases) {
    std::vector<HostileCase> all;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i].verdict.empty()) {
            const tarnwick::explorer::Verdict expected =
                cases[i].verdict == "Not safe." ? tarnwick::explorer::Verdict::Reachable
                                                : tarnwick::explorer::Verdict::Unreachable;
            EXPECT_EQ(
                tarnwick::explorer::explore(tarnwick::explorer::Model::from_text(cases[i].model))
                    .verdict,
                expected)
                << cases[i].name;
        }
        for (std::size_t a = 0; a < engines.size(); ++a) {
            if (test_support::full_tests() || a == i % engines.size()) {
                HostileCase c = cases[i];
                c.name += "_" + engines[a];
                c.options.push_back("--abstraction_type=" + engines[a]);
                all.push_back(c);
            }
        }
    }
    return all;
}

// Literal-only arithmetic is folded exactly: each guard below holds in the integers, whatever
// the products' width. A folded value that must reach the logic beyond its integers is refused
// with its line.
TEST_F(HostileModels, ConstantsFoldExactly) {
    const auto folded = [](const std::string& guard) {
        return model_with("data int x", "x = 1;", guard, "");
    };
    check(under_every_engine({
        {"wide_product", folded("(65536 * 65536) > 0"), "Not safe.", ""},
        {"wide_quotient", folded("((46341 * 46341) / 46341) == 46341"), "Not safe.", ""},
        {"narrow_quotient", folded("((46340 * 46340) / 46340) == 46340"), "Not safe.", ""},
        {"widest_quotient", folded("((2147483646 * 2147483646) / 2147483646) == 2147483646"),
         "Not safe.", ""},
        {"widest_product", folded("((2147483646 * 2147483646) * (2147483646 * 4)) > 0"),
         "Not safe.", ""},
        {"wide_product_false", folded("(65536 * 65536) <= 0"), "Safe.", ""},
        {"wide_quotient_false", folded("((46341 * 46341) / 46341) != 46341"), "Safe.", ""},
        {"truncation", folded("(7 / -2) == -3 && (-7 / 2) == -3 && (-7 / -2) == 3"), "Not safe.",
         ""},
        {"folded_with_a_variable", folded("x * ((65536 * 65536) / 65536) == 65536"), "Not safe.",
         ""},
        {"wide_value", model_with("data int x", "x = 1;", "x == 1", "x = 65536 * 65536;"), "",
         ".bip:8: cannot translate \"(65536*65536)\": its value 4294967296 lies outside the "
         "integers of the logic"},
        {"wide_value_of_a_variable",
         model_with("data int x", "x = 1;", "x == 1", "x = 65536; x = x * x;"), "",
         ".bip:8: cannot translate \"(x*x)\": its value 4294967296 lies outside"},
        {"constant_division_by_zero", model_with("data int x", "x = 1;", "x == 1", "x = 1 / 0;"),
         "", ".bip:8: cannot translate \"(1/0)\": division by zero"},
    }));
}

// Float data holds the rational number its literals denote, in every engine: nothing is rounded
// and nothing becomes an integer.
TEST_F(HostileModels, FloatDataIsExact) {
    const auto real = [](const std::string& initial, const std::string& guard) {
        return model_with("data float f", initial, guard, "");
    };
    check(under_every_engine({
        {"above_one", real("f = 1.0000001;", "f > 1.0"), "Not safe.", ""},
        {"above", real("f = 0.5;", "f > 0.4"), "Not safe.", ""},
        {"below", real("f = 0.5;", "f < 0.6"), "Not safe.", ""},
        {"equal", real("f = 0.1;", "f == 0.1"), "Not safe.", ""},
        {"not_equal", real("f = 0.1;", "f == 0.1000001"), "Safe.", ""},
        {"not_above", real("f = 1.0000001;", "f > 1.0000001"), "Safe.", ""},
        {"small", real("f = 0.00001;", "f == 1.0e-5 && f > 0.0000099999"), "Not safe.", ""},
        {"tiny", real("f = 1.0e-400;", "f > 0.0 && f < 1.0e-399"), "Not safe.", ""},
        {"many_digits", real("f = 123456789.123456789;", "f > 123456789.12345678"), "Not safe.",
         ""},
        {"many_digits_false", real("f = 123456789.123456789;", "f > 123456789.1234567891"), "Safe.",
         ""},
        {"sum", real("f = 0.1 + 0.2;", "f == 0.3"), "Not safe.", ""},
        {"third", real("f = 1.0 / 3;", "f * 3 == 1 && f < 0.3333333333333334"), "Not safe.", ""},
        {"mixed",
         model_with("data float f data int x", "x = 7; f = x;", "f / 2 == 3.5 && x / 2 == 3", ""),
         "Not safe.", ""},
        {"mixed_negative",
         model_with("data float f data int x", "x = -7; f = 0.5;", "x / 2 + f == -2.5", ""),
         "Not safe.", ""},
        {"int_held_by_a_float",
         model_with("data float f data float g", "f = 2; g = f / 4;", "g == 0.5", ""), "Not safe.",
         ""},
        {"out_of_range", real("f = 1.0e99999;", "f > 0.0"), "",
         ".bip:7: cannot translate \"1.0e99999\": the number is out of range"},
        {"float_into_int", model_with("data int x", "x = 0.5;", "x == 0", ""), "",
         ".bip:7: error: type mismatch in assignment (a float value is assigned to an int "
         "variable)."},
    }));
}

// The structural engines' inlining folds with the library's integer constants: a model with
// float data or a float literal is refused there, at its first float, and decided elsewhere.
TEST_F(HostileModels, FloatsAreRefusedWhereTheEngineHoldsNone) {
    const std::string floats = model_with("data float f", "f = 1.0000001;", "f > 1.0", "");
    const std::string literal = model_with("data int x", "x = 1;", "x < 1.5", "");
    const std::string refused = ": the structural engines with --structural_analysis_inlining "
                                "compute with integer constants only";
    const std::vector<std::string> simple = {"--abstraction_type=SimpleStructural",
                                             "--structural_analysis_inlining"};
    const std::vector<std::string> low_level = {"--abstraction_type=LowLevelStructural",
                                                "--structural_analysis_inlining"};
    const std::vector<std::string> hybrid = {"--abstraction_type=Hybrid",
                                             "--structural_analysis_inlining"};
    check({
        {"float_data", floats, "", ".bip:4: cannot translate \"float f\"" + refused, false, "",
         simple},
        {"float_literal", literal, "", ".bip:8: cannot translate \"1.5\"" + refused, false, "",
         low_level},
        {"float_data_hybrid", floats, "Not safe.", "", false, "", hybrid},
        {"int_data", one_transition_model("x == 0", "x = 65536 * 2;"), "Not safe.", "", false, "",
         simple},
    });
}

// A byte that starts no token is refused at its position, never read as if it were not there.
// A model with nothing in it, and a block comment that the file ends in, are refused with the
// file (and the line where the comment opens), also after a complete model.
TEST_F(HostileModels, EmptyModelsAndUnclosedCommentsNameTheFile) {
    const std::string complete = one_transition_model("x == 0", "");
    const std::string tail_line =
        std::to_string(std::count(complete.begin(), complete.end(), '\n') + 1);
    const std::string empty = ".bip: the model is empty: the file holds no package.";
    const std::string unclosed = ": syntax error, end of file in the comment opened here";
    check({
        {"empty_file", "", "", "empty_file" + empty},
        {"comments_only", "// a model\n/* to come */\n\n", "", "comments_only" + empty},
        {"comment_opened_only", "/* ...", "", "comment_opened_only.bip:1.1-2" + unclosed},
        {"comment_after_the_model", complete + "/* tail", "",
         "comment_after_the_model.bip:" + tail_line + ".1-2" + unclosed},
    });
}

TEST_F(HostileModels, IllegalCharactersAreRefused) {
    std::string e9 = one_transition_model("x == \xe9"
                                          "1",
                                          "");
    std::string one = one_transition_model("x == \x01"
                                           "1",
                                           "");
    check({
        {"tilde", model_with("data int x", "x = -1;", "x == ~0", ""), "",
         ".bip:8.41: syntax error, illegal character '~'"},
        {"at", one_transition_model("x == @1", ""), "",
         ".bip:8.41: syntax error, illegal character '@'"},
        {"dollar", one_transition_model("x == $1", ""), "",
         ".bip:8.41: syntax error, illegal character '$'"},
        {"number_sign", one_transition_model("x == #1", ""), "",
         ".bip:8.41: syntax error, illegal character '#'"},
        {"e9", e9, "", ".bip:8.41: syntax error, illegal character 0xE9"},
        {"control", one, "", ".bip:8.41: syntax error, illegal character 0x01"},
    });
}

// A repeated place and an int assigned to a bool or a bool read as a number are type errors.
TEST_F(HostileModels, KindsAndPlacesAreChecked) {
    std::string places = one_transition_model("x == 0", "");
    places.replace(places.find("place s0, goal"), 14, "place s0, s0, goal");
    check({
        {"repeated_place", places, "", ".bip:6: error: redeclaration of control location."},
        {"bool_data", model_with("data bool b data int n", "b = 5; n = b + 1;", "n == 0", ""), "",
         ".bip:7: error: type mismatch in assignment (an int value is assigned to a bool "
         "variable).\n"},
    });
}

} // namespace
