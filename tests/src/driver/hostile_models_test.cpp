// Models made to break the checkers, generated here: wide literals, long statement lists,
// long literals and guards without a form in the logic. Each must end with the right verdict or
// a model error (status 255), and, in the sanitizer build, without a report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/src/driver/checker_runs.h"

namespace {

namespace fs = std::filesystem;

struct HostileProgram {
    std::string path;
    std::string name;
};

const std::vector<HostileProgram> hostile_checkers = {{ORVANTH4BIP_PATH, "orvanth4bip"},
                                               {TARNWICK2_PATH, "tarnwick2"}};

// One component whose only transition runs `action` (if any) under `guard`, from s0 to the
// target.
std::string one_transition_model(const std::string& guard, const std::string& action) {
    return "package Hostile\n"
           "  port type P()\n"
           "  atom type A()\n"
           "    data int x\n"
           "    export port P p()\n"
           "    place s0, goal\n"
           "    initial to s0 do { x = 0; }\n"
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
                runs.push_back({program.path,
                                program.name,
                                {"--time_limit=60", "--verbosity_level=-2", path},
                                ""});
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
        {"shallow", one_transition_model("x == 0", repeat_text("x = x + 1; ", 300) + "x = x - 300;"),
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

} // namespace
