// Both programs under a limit of their data (the heap; the stack of a deep recursion stays free)
// that the model outgrows: the run ends with the library's report of the exhausted memory and
// status 255, as every error does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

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

} // namespace
