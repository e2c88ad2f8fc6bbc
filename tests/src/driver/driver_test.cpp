// The routines both drivers share: output stems, dump files and the error guard around the
// analysis.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/cinit/brannoc_env.h"
#include "core/utils/error_mgr.h"
#include "expression_api/environment.h"
#include "expression_api/manager.h"
#include "quarl/mm.h"
#include "src/driver/driver.h"
#include "src/symexec/model_error.h"
#include "tests/support/run_program.h"
#include "zentrov/utils/exception.h"

namespace {

TEST(DriverModule, FileStemIsThePathsLastComponent) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"m.bip", "m.bip"},
        {"dir/sub/m.bip", "m.bip"},
        {"dir\\m.bip", "m.bip"},
        {"a/b\\c.bip", "c.bip"},
        {"/m", "m"},
        {"dir/", ""},
        {"./.hidden", ".hidden"},
        {"", ""},
    };
    for (const auto& [path, stem] : cases) {
        EXPECT_EQ(file_stem_of(path), stem) << path;
    }
}

TEST(DriverModule, DumpFileIsReplacedOrLeftOutWithAWarning) {
    char name[] = "/tmp/tarnwick_driver_XXXXXX";
    const std::string directory = mkdtemp(name);
    const std::string file = directory + "/m.bip.prec";
    const auto write = [](const std::string& text) {
        return [text](std::ostream& out) { out << text; };
    };
    EXPECT_TRUE(write_dump_file(file, write("first, longer text\n")));
    EXPECT_TRUE(write_dump_file(file, write("second\n")));
    EXPECT_EQ(test_support::read_text_file(file), "second\n");

    const std::string blocked = directory + "/m.bip.dot";
    std::filesystem::create_directory(blocked);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_dump_file(blocked, write("lost\n")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Main: Warning: file " + blocked +
                  " could not be opened for writing; its dump is left out.\n");
    std::filesystem::remove_all(directory);
}

// A device that takes no byte refuses the text when it is written (a text longer than the
// stream's buffer) or when the file is closed (a short one): the dump is incomplete, with a
// warning that says why.
TEST(DriverModule, DumpFileThatCannotBeWrittenGivesAWarning) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    for (const std::size_t size : {std::size_t{10}, std::size_t{1} << 20}) {
        SCOPED_TRACE(size);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(write_dump_file("/dev/full",
                                     [size](std::ostream& out) { out << std::string(size, 'x'); }));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Main: Warning: file /dev/full could not be written (No space left on device); "
                  "its dump is incomplete.\n");
    }
}

// Each kind of error ends the work with its message and false; the library's handler stack is
// left as it was, so a later error still reaches the next guard. A failed allocation of the
// library reaches the guard as well (the hook installed before the library's start stays), with
// the library's own report of it.
TEST(DriverModule, ErrorsOfTheAnalysisAreReported) {
    install_out_of_memory_hook();
    brannoc::Manager::initialize();
    brannoc::Environment* environment = brannoc::Manager::environment();
    auto errors = static_cast<ErrorMgr_ptr>(BrannocEnv_get_value(
        brannoc::EnvironmentImpl::get(*environment).get_brannoc_environment(), ENV_ERROR_MANAGER));
    struct Case {
        std::function<void()> work;
        bool succeeds;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[] {}, true, ""},
        {[] { throw tarnwick::ModelError("true", 16, "a condition must be a comparison"); }, false,
         "Main: Model error: m.bip:16: cannot translate \"true\": a condition must be a "
         "comparison\n"},
        {[] { throw zent::Exception("no theory solver for bit-vectors"); }, false,
         "Main: Solver error: no theory solver for bit-vectors\n"},
        {[errors] { ErrorMgr_rpterr(errors, "out of bounds\n"); }, false,
         "Main: Library error: the analysis was stopped.\n"},
        {[] {}, true, ""},
        {[errors] { ErrorMgr_rpterr(errors, "again\n"); }, false,
         "Main: Library error: the analysis was stopped.\n"},
        {[] { MMoutOfMemory(24); }, false,
         "\n" + std::string(50, '#') + "\n### Out of memory allocating 24 bytes\n" +
             std::string(50, '#') + "\n"},
        {[] { throw std::bad_alloc(); }, false,
         "\n" + std::string(50, '#') + "\n### Out of memory\n" + std::string(50, '#') + "\n"},
        {[errors] { ErrorMgr_rpterr(errors, "after\n"); }, false,
         "Main: Library error: the analysis was stopped.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_reporting_errors(environment, "m.bip", c.work), c.succeeds);
        const std::string err = testing::internal::GetCapturedStderr();
        // The library writes its own report before it throws.
        EXPECT_EQ(err.substr(err.size() - std::min(err.size(), c.message.size())), c.message);
    }
    brannoc::Manager::quit();
    MMoutOfMemory = error_out_of_memory;
}

} // namespace
