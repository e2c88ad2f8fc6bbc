// A plain driver of the native reader's fuzz target: it replays the seed corpus, then runs a
// bounded mutation of it from a fixed seed. Passing means no crash, no sanitizer report, no leak
// and nothing printed.

#include "tests/addons/zentrov/enc/fuzz/zent_reader_fuzz_target.h"

#include "tests/support/fuzz_corpus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string zent_reader_corpus_dir =
    TARNWICK_TEST_DATA "/addons/zentrov/enc/zent_reader_corpus";

int run_reader(const std::string& input) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

const std::vector<std::string> zent_reader_dictionary = {
    "(",    ")",   ",",       "&",   "|",  "!",       "->",   "<->",   "=",   "!=",  "<=",
    ">=",   "<",   ">",       "-",   "+",  "*",       "TRUE", "false", "AND", "or",  "xor",
    "NAND", "iff", "IMPLIES", "not", "\"", "\"a b\"", "f(",   "1.",    "1.5", "007", "\n",
    "\t",   "#",   "[",       "]",   "{",  "}",       ":",    "~",     "x",   "a",   "\xff",
};

TEST(ZentReaderFuzz, CorpusThenBoundedMutations) {
    std::vector<std::string> corpus = fuzz_corpus::read_corpus(zent_reader_corpus_dir);
    ASSERT_FALSE(corpus.empty());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fuzz_corpus::for_each_input(
        corpus, zent_reader_dictionary, 20261218u, 400, 0, [](std::string&, int, std::mt19937&) {},
        [](const std::string& input) { EXPECT_EQ(0, run_reader(input)); });
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

} // namespace
