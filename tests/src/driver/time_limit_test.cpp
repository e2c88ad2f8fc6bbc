// The time limit of both programs holds while the model is read, before the search, inside one
// abstraction and while a counterexample is built: runs that would take far longer end with the
// engine's time-out line and an unknown result. The runs are
// bounded by a CPU limit far above the time limit; no time is measured here.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/src/driver/checker_runs.h"
#include "tests/support/run_program.h"

namespace {

struct TimedProgram {
    std::string path;
    std::string name;
    std::string timeout_line;
};

const std::vector<TimedProgram> timed_programs = {
    {ORVANTH4BIP_PATH, "orvanth4bip", "KernelMixedLazyAbs: Timeout.\n"},
    {TARNWICK2_PATH, "tarnwick2", "LazyAbs: Timeout.\n"}};

// One component with `statements` on its transition to a place whose leaving needs x == 2.
std::string conditional_updates_model(int count) {
    std::string statements;
    for (int i = 0; i < count; ++i) {
        statements += "if (x > 0) then x = x + 1; fi ";
    }
    return "package P\n"
           "  port type Sync()\n"
           "  atom type A()\n"
           "    data int x\n"
           "    export port Sync go()\n"
           "    export port Sync check()\n"
           "    place s0, s1, goal\n"
           "    initial to s0 do { x = 1; }\n"
           "    on go from s0 to s1 do { " +
           statements +
           "}\n"
           "    on check from s1 to goal provided (x == 2)\n"
           "  end\n"
           "  connector type Solo(Sync p)\n"
           "    define p\n"
           "  end\n"
           "  compound type Top()\n"
           "    component A a()\n"
           "    connector Solo c(a.go)\n"
           "    connector Solo d(a.check)\n"
           "  end\n"
           "end\n"
           "BIPTARGET (a.goal)\n";
}

// `count` one-port connectors on the same port: the interactions interfere pairwise, and the
// first scheduling point has `count` successors.
std::string many_connectors_model(int count) {
    std::string connectors;
    for (int i = 0; i < count; ++i) {
        connectors += "    connector Solo c" + std::to_string(i) + "(a.go)\n";
    }
    return "package P\n"
           "  port type Sync()\n"
           "  atom type A()\n"
           "    data int x\n"
           "    export port Sync go()\n"
           "    place s0, goal\n"
           "    initial to s0 do { x = 0; }\n"
           "    on go from s0 to goal provided (x == 1)\n"
           "  end\n"
           "  connector type Solo(Sync p)\n"
           "    define p\n"
           "  end\n"
           "  compound type Top()\n"
           "    component A a()\n" +
           connectors +
           "  end\n"
           "end\n"
           "BIPTARGET (a.goal)\n";
}

// A token handed down a chain of components, each counting what it takes: the target, the last
// component holding the token, lies at the end of a path through every component's steps.
std::string token_chain_model(int count) {
    std::string components = "    component H a0()\n";
    std::string connectors;
    for (int i = 1; i < count; ++i) {
        components += "    component A a" + std::to_string(i) + "()\n";
        connectors += "    connector Pass c" + std::to_string(i) + "(a" + std::to_string(i - 1) +
                      ".give, a" + std::to_string(i) + ".take)\n";
    }
    return "package P\n"
           "  port type Sync()\n"
           "  atom type A()\n"
           "    data int x\n"
           "    export port Sync take()\n"
           "    export port Sync give()\n"
           "    place idle, has\n"
           "    initial to idle do { x = 0; }\n"
           "    on take from idle to has do { x = x + 1; }\n"
           "    on give from has to idle\n"
           "  end\n"
           "  atom type H()\n"
           "    data int x\n"
           "    export port Sync give()\n"
           "    place has, idle\n"
           "    initial to has do { x = 1; }\n"
           "    on give from has to idle\n"
           "  end\n"
           "  connector type Pass(Sync p, Sync q)\n"
           "    define p q\n"
           "  end\n"
           "  compound type Top()\n" +
           components + connectors +
           "  end\n"
           "end\n"
           "BIPTARGET (a" +
           std::to_string(count - 1) + ".has)\n";
}

struct TimedCase {
    std::string name;
    std::string model;
    std::vector<std::string> options;
    // The one program the case runs under; empty for both.
    std::string only;
};

class TimeLimit : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tarnwick_time_limit_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Every case under both programs: status 0, the time-out line and "Unknown.".
    void check(const std::vector<TimedCase>& cases) {
        std::vector<checker_runs::Run> runs;
        std::vector<std::pair<const TimedCase*, const TimedProgram*>> of_runs;
        for (const TimedCase& c : cases) {
            const std::string path = dir_ + "/" + c.name + ".bip";
            std::ofstream(path) << c.model;
            for (const TimedProgram& program : timed_programs) {
                if (!c.only.empty() && c.only != program.name) {
                    continue;
                }
                std::vector<std::string> arguments = c.options;
                arguments.push_back(path);
                runs.push_back({program.path, program.name, arguments, ""});
                of_runs.emplace_back(&c, &program);
            }
        }
        const auto outcomes = checker_runs::run_all(runs, checker_runs::parallel_jobs(), 300);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(checker_runs::command_line(runs[i]));
            EXPECT_EQ(outcomes[i].status, 0) << outcomes[i].err;
            EXPECT_NE(outcomes[i].out.find(of_runs[i].second->timeout_line), std::string::npos)
                << outcomes[i].out;
            EXPECT_EQ(checker_runs::verdict(outcomes[i].out), "Unknown.");
            EXPECT_NE(outcomes[i].out.find("Search completeness : no\n"), std::string::npos);
        }
    }

    std::string dir_;
};

// A limit of zero ends the run at the first check after parsing, before any automaton is built:
// the report is the time-out line and the result alone.
TEST_F(TimeLimit, ZeroEndsTheModelBuilding) {
    const std::string path = dir_ + "/updates.bip";
    std::ofstream(path) << conditional_updates_model(2);
    for (const TimedProgram& program : timed_programs) {
        const auto outcomes = checker_runs::run_all(
            {{program.path, program.name, {"--time_limit=0", path}, ""}}, 1, 300);
        EXPECT_EQ(outcomes[0].status, 0) << outcomes[0].err;
        EXPECT_EQ(checker_runs::mask_times(outcomes[0].out),
                  "Main: SVN revision is 1:1\nMain: Log time is <time>\n\n"
                  "Main: Parse input file " +
                      path + ".\n" + program.timeout_line +
                      "Analysis result: \n---------------  \nStatus : Unknown.\n"
                      "Search completeness : no\n\n\n")
            << program.name;
    }
}

// Each of these runs far past the limit without it: the hybrid abstraction of one transition of
// a model, early in the second program's search (an enumeration under many theory checks,
// seconds long even in a release build), the abstractions of a chain of conditional
// updates, and the interference of four million pairs of interactions.
TEST_F(TimeLimit, HoldsInsideOneAbstractionAndTheModelBuilding) {
    check({
        {"slow_hybrid_abstraction",
         test_support::read_text_file(TARNWICK_TEST_DATA "/src/driver/slow_hybrid_abstraction.bip"),
         {"--abstraction_type=Hybrid", "--system_precision_updating=glocal", "--enable_POR=true",
          "--time_limit=1"},
         "tarnwick2"},
        {"updates_hybrid",
         conditional_updates_model(28),
         {"--abstraction_type=Hybrid", "--time_limit=1"},
         ""},
        {"updates_structural",
         conditional_updates_model(28),
         {"--abstraction_type=SimpleStructural", "--time_limit=1"},
         ""},
        {"connectors", many_connectors_model(40000), {"--time_limit=1"}, ""},
        // The first program's hybrid abstraction of one transition lifts the conditionals of
        // long chains of updates. (The second program decides the model at once.)
        {"hybrid_lifting",
         test_support::read_text_file(TARNWICK_TEST_DATA
                                      "/src/driver/hybrid_time_limit_int_data.bip"),
         {"--abstraction_type=Hybrid", "--time_limit=1"},
         "orvanth4bip"},
    });
}

// The reproducer of the lifting above as it was written declares bool data that it uses as
// integers: both programs refuse it for its types before any search, under any limit.
TEST_F(TimeLimit, ModelWithTypeErrorsIsRefusedBeforeTheSearch) {
    const std::string path = TARNWICK_TEST_DATA "/src/driver/hybrid_time_limit.bip";
    for (const TimedProgram& program : timed_programs) {
        const auto outcomes = checker_runs::run_all(
            {{program.path,
              program.name,
              {"--abstraction_type=Hybrid", "--time_limit=2", "--verbosity_level=-2", path},
              ""}},
            1, 300);
        SCOPED_TRACE(program.name);
        EXPECT_EQ(outcomes[0].status, 255);
        EXPECT_EQ(outcomes[0].err.rfind(path + ":18: error: type mismatch in assignment (an int "
                                               "value is assigned to a bool variable).\n",
                                        0),
                  0u)
            << outcomes[0].err;
        EXPECT_EQ(checker_runs::verdict(outcomes[0].out), "");
    }
}

// The counterexample of the first program runs through every component's steps, with a frame
// for each variable at each step: building and solving it heeds the limit. (The second program
// decides the model at once.)
TEST_F(TimeLimit, HoldsWhileACounterexampleIsBuilt) {
    check({{"chain", token_chain_model(100), {"--time_limit=1"}, "orvanth4bip"}});
}

// A model that never ends, a pipe fed with blanks for as long as it is read, is read under the
// limit too.
TEST_F(TimeLimit, HoldsWhileTheModelIsRead) {
    const std::string pipe = dir_ + "/endless.bip";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const TimedProgram& program : timed_programs) {
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // Ends by SIGPIPE, or at a failed write, once the reader is gone.
            const int fd = open(pipe.c_str(), O_WRONLY);
            const std::string start = "package P\n";
            const std::string blanks(65536, ' ');
            bool writing = fd >= 0 && write(fd, start.data(), start.size()) > 0;
            while (writing) {
                writing = write(fd, blanks.data(), blanks.size()) > 0;
            }
            _exit(0);
        }
        const auto outcomes = checker_runs::run_all(
            {{program.path, program.name, {"--time_limit=1", pipe}, ""}}, 1, 300);
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        EXPECT_EQ(outcomes[0].status, 0) << outcomes[0].err;
        EXPECT_NE(outcomes[0].out.find(program.timeout_line), std::string::npos) << outcomes[0].out;
        EXPECT_EQ(checker_runs::verdict(outcomes[0].out), "Unknown.");
    }
}

} // namespace
