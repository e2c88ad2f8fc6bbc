// The SMT-LIB 2 driver on the fixture scripts: every *.smt2 file of the
// fixture directory is answered as its *.expected file says.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Without the benchmark programs the driver is not built.
#ifndef ZENTROV_SMT2_PATH
#define ZENTROV_SMT2_PATH ""
#endif

namespace {

const std::string data_dir = TARNWICK_TEST_DATA "/zentrov/smt2";

using Outcome = test_support::ProgramOutcome;
using test_support::read_text_file;

// Runs the driver with the arguments; input_file, when given, is its
// standard input.
Outcome run(std::vector<std::string> arguments, const std::string& input_file = "") {
    return test_support::run_program(ZENTROV_SMT2_PATH, "zentrov_smt2", std::move(arguments), "",
                                     input_file);
}

std::vector<std::string> scripts() {
    std::vector<std::string> names;
    DIR* dir = opendir(data_dir.c_str());
    EXPECT_NE(dir, nullptr) << data_dir;
    if (!dir) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".smt2") == 0) {
            names.push_back(name.substr(0, name.size() - 5));
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ZentrovSmt2Driver, FixtureScripts) {
    if (std::string(ZENTROV_SMT2_PATH).empty()) {
        GTEST_SKIP() << "zentrov_smt2 is not built";
    }
    const std::vector<std::string> names = scripts();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const std::string script = data_dir + "/" + name + ".smt2";
        const Outcome outcome = run({script});
        EXPECT_EQ(0, outcome.status) << name << "\n" << outcome.err;
        EXPECT_EQ(read_text_file(data_dir + "/" + name + ".expected"), outcome.out) << name;
        EXPECT_EQ("", outcome.err) << name;
    }
}

TEST(ZentrovSmt2Driver, StandardInputAndBadArguments) {
    if (std::string(ZENTROV_SMT2_PATH).empty()) {
        GTEST_SKIP() << "zentrov_smt2 is not built";
    }
    const Outcome piped = run({}, data_dir + "/pushpop.smt2");
    EXPECT_EQ(0, piped.status);
    EXPECT_EQ(read_text_file(data_dir + "/pushpop.expected"), piped.out);

    const Outcome missing = run({data_dir + "/no-such-script.smt2"});
    EXPECT_EQ(1, missing.status);
    EXPECT_EQ("", missing.out);
    EXPECT_EQ("zentrov_smt2: can't open " + data_dir + "/no-such-script.smt2\n", missing.err);

    const Outcome extra = run({"a.smt2", "b.smt2"});
    EXPECT_EQ(1, extra.status);
    EXPECT_EQ("usage: zentrov_smt2 [FILE]\n", extra.err);
}

} // namespace
