// The brannoc program on hostile inputs generated here: properties and definitions nested far
// deeper than any walk's stack allows, replicators over huge ranges, errors on the way and
// symbolic links planted under its output files. Each run ends with status 0 or 1 and a message,
// never by a signal, and in the sanitizer build without a report (so no leak on its error path
// either).

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using test_support::ProgramOutcome;

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// A model over x, toggling from TRUE, and y, with the sections given.
std::string hostile_model(const std::string& sections) {
    return "MODULE main\nVAR x : boolean; y : 0..3;\nASSIGN init(x) := TRUE; next(x) := !x;\n" +
           sections;
}

// d0 := x and each next DEFINE the one before.
std::string define_chain(int length) {
    std::string text = "DEFINE d0 := x;\n";
    for (int i = 1; i <= length; ++i) {
        text += "d" + std::to_string(i) + " := d" + std::to_string(i - 1) + ";\n";
    }
    return text;
}

// main instantiates m0, each mi instantiates m(i+1), and the last one declares a variable.
std::string module_chain(int length) {
    std::string text = "MODULE main\nVAR m : m0;\nINVARSPEC TRUE\n";
    for (int i = 0; i < length; ++i) {
        text += "MODULE m" + std::to_string(i) + "\nVAR s : m" + std::to_string(i + 1) + ";\n";
    }
    return text + "MODULE m" + std::to_string(length) + "\nVAR x : boolean;\n";
}

// main instantiates m0 over x; each mi instantiates m(i+1) over its parameter, and its d is the
// d of its instance, down to the last one's parameter.
std::string parameter_chain(int length) {
    std::string text = "MODULE main\nVAR x : boolean;\nVAR m : m0(x);\nINVARSPEC m.d\n";
    for (int i = 0; i < length; ++i) {
        text += "MODULE m" + std::to_string(i) + "(p)\nVAR s : m" + std::to_string(i + 1) +
                "(p);\nDEFINE d := s.d;\n";
    }
    return text + "MODULE m" + std::to_string(length) + "(p)\nDEFINE d := p;\n";
}

struct HostileModel {
    const char* name;
    std::string model;
    // Empty for a run that checks its properties; else a text its error message holds.
    std::string error;
};

class BrannocHostile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brannoc_hostile_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    const std::string& dir() const { return dir_; }

    void check(const std::vector<HostileModel>& models) {
        for (const HostileModel& m : models) {
            SCOPED_TRACE(m.name);
            const std::string path = dir_ + "/" + m.name + ".smv";
            std::ofstream(path) << m.model;
            ProgramOutcome run = test_support::run_program(BRANNOC_PATH, "brannoc",
                                                           {"-quiet", "-bdd_soh", "none", path});
            EXPECT_EQ(std::string::npos, run.err.find("Sanitizer")) << run.err.substr(0, 3000);
            if (m.error.empty()) {
                EXPECT_EQ(0, run.status) << run.err.substr(0, 2000);
                EXPECT_NE(std::string::npos, run.out.find(" is ")) << run.out.substr(0, 2000);
            } else {
                EXPECT_EQ(1, run.status) << run.err.substr(0, 2000);
                EXPECT_NE(std::string::npos, run.err.find(m.error)) << run.err.substr(0, 2000);
            }
        }
    }

private:
    std::string dir_;
};

// Walked recursively, these properties, sections and module instances would overflow any stack:
// each run ends with the nesting error of whichever walk gets there first.
TEST_F(BrannocHostile, NestingTooDeepIsRefused) {
    const int deep = 50000;
    const std::string nested = "nested ";
    check({
        {"ag", hostile_model("SPEC " + repeated("AG ", deep) + "x\n"), nested},
        {"not", hostile_model("INVARSPEC " + repeated("!", deep) + "x\n"), nested},
        {"next", hostile_model("LTLSPEC " + repeated("X ", deep) + "x\n"), nested},
        {"badly typed",
         hostile_model("INVARSPEC " + repeated("max(y, ", deep) + "y" + repeated(")", deep) +
                       " > 0\n"),
         nested},
        {"defines", hostile_model(define_chain(10000) + "INVARSPEC d10000\n"), nested},
        {"defined deep", hostile_model("DEFINE d := " + repeated("!", deep) + "x;\nSPEC AG d\n"),
         nested},
        {"init", hostile_model("INIT " + repeated("!", deep) + "x\n"), nested},
        {"module instances", module_chain(20000), nested},
    });
}

// A name of any number of parts is refused at its line, whether it is looked up or printed
// first: its parts are walked without recursion where it is printed.
TEST_F(BrannocHostile, NamesOfManyPartsAreRefusedAtTheirLine) {
    for (int parts : {100000, 300000}) {
        SCOPED_TRACE(parts);
        const std::string path = dir() + "/name.smv";
        std::ofstream(path) << "MODULE main\nVAR x : 0..3;\nASSIGN init(x) := 0; next(x) := (x + 1) "
                               "mod 4;\nINVARSPEC "
                            << repeated("c.", parts) << "o\n";
        const ProgramOutcome run = test_support::run_program(BRANNOC_PATH, "brannoc",
                                                             {"-quiet", "-bdd_soh", "none", path});
        EXPECT_EQ(1, run.status) << run.err.substr(0, 2000);
        const bool nested =
            run.err.find(": line 4: expression nested too deeply to be processed") !=
            std::string::npos;
        const bool undefined = run.err.find(": line 4 : undefined identifier 'c.c.c.") !=
                               std::string::npos;
        EXPECT_TRUE(nested || undefined) << run.err.substr(0, 2000);
        EXPECT_EQ(std::string::npos, run.err.find("Sanitizer")) << run.err.substr(0, 3000);
    }
}

// A chain of modules whose definitions read each other's, deeper than the stack lets the walks
// go (the stack is cut to 1 MB, so that a short chain suffices): the error names its line and the
// definitions it was reading, the first few of them by name.
TEST_F(BrannocHostile, ChainsOfDefinitionsDeeperThanTheStackAreRefused) {
    const std::string path = dir() + "/chain.smv";
    std::ofstream(path) << parameter_chain(1000);
    const ProgramOutcome run = test_support::run_program(
        "/bin/sh", "sh",
        {"-c", "ulimit -s 1024 && exec \"$0\" \"$@\"", BRANNOC_PATH, "-quiet", "-bdd_soh",
         "none", path});
    EXPECT_EQ(1, run.status) << run.err.substr(0, 2000);
    EXPECT_NE(std::string::npos, run.err.find("expression nested too deeply to be processed"))
        << run.err.substr(0, 2000);
    EXPECT_NE(std::string::npos, run.err.find(": line ")) << run.err.substr(0, 2000);
    if (run.err.find("in definition of ") != std::string::npos) {
        EXPECT_NE(std::string::npos, run.err.find("in definition of m.s.s.")) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(" definitions around them\n")) << run.err;
    }
    EXPECT_LT(run.err.size(), 100000u);
    EXPECT_EQ(std::string::npos, run.err.find("Sanitizer")) << run.err.substr(0, 3000);
}

// The depth the walks take stays open to properties.
TEST_F(BrannocHostile, DeepButWalkablePropertiesAreChecked) {
    check({
        {"ag", hostile_model("SPEC " + repeated("AG ", 1000) + "(x | !x)\n"), ""},
        {"not", hostile_model("INVARSPEC " + repeated("!", 2000) + "x\n"), ""},
        {"defines", hostile_model(define_chain(2000) + "INVARSPEC d2000 | !x\n"), ""},
    });
}

// A replicator expands into one instance per value, joined into a chain as deep as the range
// is long.
TEST_F(BrannocHostile, ReplicatorsOverHugeRangesAreRefused) {
    check({
        {"forall", hostile_model("PSLSPEC forall i in {0:30000} : always x;\n"),
         "replicator with more than 5000 values, too many to expand"},
        {"just beyond", hostile_model("PSLSPEC forany i in {0:5000} : always (y = i);\n"),
         "replicator with more than 5000 values, too many to expand"},
        {"within", hostile_model("PSLSPEC forall i in {1:300} : always (x | !x);\n"), ""},
        // The grammar recovers from the missing bound to report it, with no value left.
        {"recovered", hostile_model("PSLSPEC forall i in {0:} : always x;\n"), "PSL parse error"},
    });
}

// A range or an array is listed value by value: one too long to encode is refused at its line
// before any of it is made.
TEST_F(BrannocHostile, RangesTooLongToListAreRefused) {
    check({
        {"largest", hostile_model("VAR z : 0..2147483647;\nINVARSPEC x\n"),
         "line 4: range 0..2147483647 has more than 65536 values, too many to encode"},
        {"million", hostile_model("VAR z : 0..1000000;\nINVARSPEC x\n"),
         "line 4: range 0..1000000 has more than 65536 values, too many to encode"},
        {"every integer", hostile_model("VAR z : -2147483647 - 1..2147483647;\nINVARSPEC x\n"),
         "line 4: range -2147483648..2147483647 has more than 65536 values"},
        {"array", hostile_model("VAR a : array 0..2000000000 of boolean;\nINVARSPEC x\n"),
         "line 4: array 0..2000000000 has more than 65536 elements, too many to encode"},
        {"nested arrays",
         hostile_model("VAR a : array 0..300 of array 0..300 of boolean;\nINVARSPEC x\n"),
         "line 4: array 0..300 has more than 65536 elements, too many to encode"},
        {"array of ranges", hostile_model("VAR a : array 0..1 of 0..70000;\nINVARSPEC x\n"),
         "line 4: range 0..70000 has more than 65536 values, too many to encode"},
        {"array of listed ranges",
         hostile_model("VAR a : array 0..65535 of 0..65535;\nINVARSPEC x\n"),
         "line 4: array 0..65535 lists more than 65536 values of its elements, too many to encode"},
    });
    // The largest range that is listed: its model reads (-lp lists its property unchecked).
    const std::string path = dir() + "/sixteen_bits.smv";
    std::ofstream(path) << hostile_model("VAR z : 0..65535;\nINVARSPEC x | !x\n");
    const ProgramOutcome listed = test_support::run_program(
        BRANNOC_PATH, "brannoc", {"-quiet", "-bdd_soh", "none", "-lp", path});
    EXPECT_EQ(0, listed.status) << listed.err;
    EXPECT_NE(std::string::npos, listed.out.find("(x | !x)")) << listed.out;
}

// The fuzz input whose replicator once took seconds: 4442 instances, merged under one "always",
// checked true (x toggles, so it holds again at every step).
TEST_F(BrannocHostile, ReplicatorOverThousandsOfValuesIsChecked) {
    const std::string path = dir() + "/replicator.smv";
    std::ofstream(path) << "MODULE main VAR x : boolean; r : 0..3; ASSIGN init(x) := TRUE; "
                           "next(x) := !x; PSLSPEC forall i in {3:4444} : always (r = i -> "
                           "eventually! x);\n";
    const ProgramOutcome run =
        test_support::run_program(BRANNOC_PATH, "brannoc", {"-quiet", "-bdd_soh", "none", path});
    EXPECT_EQ(0, run.status) << run.err.substr(0, 2000);
    EXPECT_NE(std::string::npos,
              run.out.find("-- specification ( forall i in {3:4444} : always ((r = i -> eventually! "
                           "(x))) )  is true\n"))
        << run.out.substr(0, 2000);
}

// A property whose check fails frees what the check built.
TEST_F(BrannocHostile, AFailedCheckLeavesNothingAllocated) {
    check({
        {"division", hostile_model("INVARSPEC y / 0 = 1\n"), "Division by zero"},
        {"division before another property", hostile_model("SPEC AG (y mod 0 = 1)\nINVARSPEC x\n"),
         "Division by zero"},
        {"suffix implication", hostile_model("PSLSPEC {x} |=> {y = 1};\n"),
         "requires features that are not implemented yet"},
        {"overlapping suffix implication",
         hostile_model("PSLSPEC always ({x ; x} |-> {y = 1});\nINVARSPEC x\n"),
         "requires features that are not implemented yet"},
    });
}

// A counterexample whose trace cannot be printed (a DEFINE of it divides by zero at its last
// state) fails the run after its verdict, under every check that prints one; the property after
// it is not checked.
TEST_F(BrannocHostile, ATraceThatCannotBePrintedFailsTheRun) {
    const struct {
        const char* property;
        std::vector<std::string> options;
    } cases[] = {
        {"INVARSPEC x > 0", {}},
        {"INVARSPEC x > 0", {"-AG"}},
        {"INVARSPEC x > 0", {"-bmc"}},
        {"SPEC AG x > 0", {}},
        {"SPEC AG x > 0", {"-AG"}},
        {"LTLSPEC G x > 0", {}},
        {"LTLSPEC G x > 0", {"-bmc"}},
        {"PSLSPEC always x > 0;", {}},
        {"PSLSPEC always x > 0;", {"-bmc"}},
    };
    for (const auto& c : cases) {
        const std::string options = c.options.empty() ? "" : " " + c.options[0];
        SCOPED_TRACE(c.property + options);
        const std::string path = dir() + "/trace.smv";
        std::ofstream(path) << "MODULE main\nVAR x : 0..3;\nDEFINE d := 10 / x;\n"
                               "ASSIGN init(x) := 1; next(x) := case x = 0 : 0; TRUE : x - 1; "
                               "esac;\n"
                            << c.property << "\nINVARSPEC x < 2\n";
        std::vector<std::string> words = {"-quiet", "-bdd_soh", "none"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        words.push_back(path);
        const ProgramOutcome run = test_support::run_program(BRANNOC_PATH, "brannoc", words);
        EXPECT_EQ(1, run.status) << run.out << run.err;
        EXPECT_NE(std::string::npos, run.out.find("-- as demonstrated by the following execution"))
            << run.out;
        EXPECT_NE(std::string::npos, run.err.find("file " + path + ": line 3: Division by zero"))
            << run.err;
        EXPECT_EQ(std::string::npos, run.out.find("x < 2")) << run.out;
        EXPECT_EQ(std::string::npos, run.err.find("Sanitizer")) << run.err.substr(0, 3000);
    }
}

// A machine whose building fails frees what it built: a word array has no diagram encoding.
TEST_F(BrannocHostile, AFailedMachineLeavesNothingAllocated) {
    check({
        {"word array", "MODULE main\nVAR a : array word[64] of boolean;\n", "\"a\" undefined"},
        {"word array beside a variable",
         hostile_model("VAR a : array word[2] of boolean;\nINVARSPEC x\n"), "\"a\" undefined"},
    });
}

// Every file the tool writes is opened without following a symbolic link planted under its
// name, whether the link's target exists or not; a new file is its owner's only.
TEST_F(BrannocHostile, OutputFilesFollowNoLink) {
    const std::string model = dir() + "/toggle.smv";
    std::ofstream(model) << hostile_model("SPEC AG x\n");
    const std::string kept = dir() + "/kept";
    std::ofstream(kept) << "kept\n";
    const std::string absent = dir() + "/absent";
    const struct {
        std::vector<std::string> words;
        std::string error;
    } runs[] = {
        {{"-reorder", "-o"}, "output_order: unable to open file "},
        {{"-ofm"}, "Unable to open file \""},
        {{"-obm"}, "Unable to open file \""},
    };
    for (const auto& run : runs) {
        for (const std::string& target : {kept, absent}) {
            SCOPED_TRACE(run.words.front() + " " + target);
            const std::string link = dir() + "/link";
            std::filesystem::remove(link);
            std::filesystem::create_symlink(target, link);
            std::vector<std::string> words = {"-quiet", "-bdd_soh", "none"};
            words.insert(words.end(), run.words.begin(), run.words.end());
            words.push_back(link);
            words.push_back(model);
            ProgramOutcome outcome = test_support::run_program(BRANNOC_PATH, "brannoc", words);
            EXPECT_EQ(1, outcome.status);
            EXPECT_NE(std::string::npos, outcome.err.find(run.error + link)) << outcome.err;
            EXPECT_EQ("kept\n", test_support::read_text_file(kept));
            EXPECT_FALSE(std::filesystem::exists(absent));
        }
        const std::string fresh = dir() + "/fresh";
        std::filesystem::remove(fresh);
        std::vector<std::string> words = {"-quiet", "-bdd_soh", "none"};
        words.insert(words.end(), run.words.begin(), run.words.end());
        words.push_back(fresh);
        words.push_back(model);
        ProgramOutcome outcome = test_support::run_program(BRANNOC_PATH, "brannoc", words);
        EXPECT_EQ(0, outcome.status) << outcome.err;
        EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                  std::filesystem::status(fresh).permissions());
        EXPECT_FALSE(test_support::read_text_file(fresh).empty());
    }
}

} // namespace
