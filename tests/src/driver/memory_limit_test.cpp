// Both programs under a limit of their data (the heap; the stack of a deep recursion stays free)
// that the model outgrows: the run ends with the library's report of the exhausted memory and
// status 255, as every error does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/src/bip_conc_analysis/growth_models.h"
#include "tests/support/run_program.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

// One component with `count` data variables, all set in one action.
std::string many_variables_model(int count) {
    std::string model = "package P\n  port type T()\n  atom type A()\n";
    for (int i = 0; i < count; ++i) {
        model += "    data int x" + std::to_string(i) + "\n";
    }
    model += "    export port T t()\n    place a, b\n    initial to a\n    on t from a to b do {";
    for (int i = 0; i < count; ++i) {
        model += " x" + std::to_string(i) + " = " + std::to_string(i) + ";";
    }
    model += " }\n  end\n  connector type S(T p) define p end\n"
             "  compound type Top() component A c() connector S s(c.t) end\nend\n"
             "BIPTARGET (c.b)\n";
    return model;
}

TEST(MemoryLimit, ExhaustedMemoryEndsTheRunWithStatus255) {
#ifdef TARNWICK_TEST_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer's shadow memory counts as data";
#endif
    char name[] = "/tmp/tarnwick_memory_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string model = std::string(name) + "/many.bip";
    std::ofstream(model) << many_variables_model(16000);
    for (const auto& [path, program] :
         {std::pair<std::string, std::string>{ORVANTH4BIP_PATH, "orvanth4bip"},
          {TARNWICK2_PATH, "tarnwick2"}}) {
        SCOPED_TRACE(program);
        // 150 MB: past the start of the library, far below what the search needs (gigabytes).
        const test_support::ProgramOutcome outcome = test_support::run_program(
            "/bin/sh", "sh",
            {"-c", "ulimit -d 150000 && exec \"$0\" --verbosity_level=-2 \"$1\"", path, model});
        EXPECT_EQ(outcome.status, 255) << outcome.err;
        EXPECT_NE(outcome.err.find("\n### Out of memory"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out.find("Status :"), std::string::npos);
    }
    fs::remove_all(name);
}

// Under limits of the address space (setrlimit(RLIMIT_AS) by the shell's ulimit -v) that run
// out in the library, in the solver behind the flat API or in GMP, each at some point of the
// run: the run ends with the report of the exhausted memory alone, never another error or an
// undecided verdict. A limit that suffices gives the verdict.
TEST(MemoryLimit, ExhaustedAddressSpaceEndsTheRunWithTheReportAlone) {
#ifdef TARNWICK_TEST_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer's shadow memory counts as address space";
#endif
    char name[] = "/tmp/tarnwick_memory_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string model = std::string(name) + "/data.bip";
    std::ofstream(model) << tarnwick::testing::data_variables(16000);
    // The monitored philosophers without reduction outgrow the limit with a large tree in hand,
    // which the run leaves to the process end rather than free with memory it lacks.
    const std::string philosophers = std::string(name) + "/philosophers.bip";
    std::ofstream(philosophers) << tarnwick::testing::philosophers_with_monitor(14);
    const struct {
        const std::string& model;
        const char* kilobytes;
        const char* verdict;
    } cases[] = {
        {model, "140000", "Status : Not safe."},
        {model, "250000", "Status : Not safe."},
        {philosophers, "500000", "Status : Safe."},
    };
    for (const auto& c : cases) {
        for (const auto& [path, program] :
             {std::pair<std::string, std::string>{ORVANTH4BIP_PATH, "orvanth4bip"},
              {TARNWICK2_PATH, "tarnwick2"}}) {
            SCOPED_TRACE(program + " on " + c.model + " under " + c.kilobytes + " KB");
            const test_support::ProgramOutcome outcome = test_support::run_program(
                "/bin/sh", "sh",
                {"-c", "ulimit -v \"$2\" && exec \"$0\" --verbosity_level=-2 \"$1\"", path,
                 c.model, c.kilobytes});
            if (outcome.status == 0) {
                EXPECT_NE(outcome.out.find(c.verdict), std::string::npos) << outcome.out;
                continue;
            }
            EXPECT_EQ(outcome.status, 255) << outcome.err;
            const std::string::size_type report = outcome.err.find("\n### Out of memory");
            EXPECT_NE(report, std::string::npos) << outcome.err;
            for (const char* other : {"internal error", "Main: ", "ZentEnc", "malloc() failed"}) {
                EXPECT_EQ(outcome.err.find(other), std::string::npos) << outcome.err;
            }
            EXPECT_EQ(outcome.out.find("Status :"), std::string::npos) << outcome.out;
        }
    }
    fs::remove_all(name);
}

} // namespace
