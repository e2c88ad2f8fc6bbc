// A plain driver of the model parser's fuzz target: it replays the seed corpus, then runs a
// bounded mutation of it from a fixed seed. Passing means no crash, no sanitizer report and no
// leak once the shared environment is torn down.

#include "tests/core/parser/fuzz/smv_fuzz_target.h"

#include "tests/support/fuzz_corpus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string corpus_dir = TARNWICK_TEST_DATA "/core/parser/smv_corpus";

int parse_status(const std::string& input) {
    return LLVMFuzzerTestOneInput((const uint8_t*)input.data(), input.size());
}

// Fragments that take a mutation into the grammar's less travelled corners.
const std::vector<std::string> dictionary = {
    "MODULE ",
    "VAR ",
    "DEFINE ",
    "ASSIGN ",
    "INIT ",
    "TRANS ",
    "SPEC ",
    "LTLSPEC ",
    "PSLSPEC ",
    "CONSTANTS ",
    "PRED ",
    "IN ",
    "case ",
    "esac",
    "next(",
    "A [",
    "E [",
    " U ",
    " BU ",
    " V ",
    " T ",
    "EBF 1..2 ",
    "G [1, 2] ",
    "MIN[",
    "X ",
    "EX ",
    "!",
    "-",
    "::",
    "<<<",
    "..",
    ":=",
    ";",
    "(",
    ")",
    "[",
    "]",
    "{",
    "}",
    ",",
    "?",
    ":",
    "/--",
    "--/",
    "--",
    "\n# 7 \"f\"\n",
    "\r",
    "\r\n",
    "\r# 7\r",
    "\n#x\n",
    "\"",
    "0ud8_1",
    "0sb_1",
    "2147483648",
    "F'1/2",
    "1e5",
    "self",
    "array 0..1 of ",
    "word[",
    "DEFINE_PROPERTY p := ",
    "INITIALLY_HOLDS(",
    "DELAY_EVENT(",
    "\xff",
    "$",
    "\v",
    std::string(1, '\0'),
};

TEST(SmvParserFuzz, CorpusThenBoundedMutations) {
    std::vector<std::string> corpus = fuzz_corpus::read_corpus(corpus_dir);
    ASSERT_FALSE(corpus.empty());
    testing::internal::CaptureStdout();
    fuzz_corpus::for_each_input(
        corpus, dictionary, 20240611u, 3000, 0,
        [](std::string& input, int i, std::mt19937& rng) {
            // Every reader and option setting gets its share.
            if (!input.empty() && i % 2 == 0) {
                input[0] = (char)rng();
            }
        },
        [](const std::string& input) { EXPECT_EQ(0, parse_status(input)); });
    testing::internal::GetCapturedStdout();
    smv_fuzz_teardown();
}

} // namespace
