// A plain driver of the library tool's fuzz target: it replays the seed corpus, then runs a
// bounded mutation of it from a fixed seed, with generated models whose properties nest deeper
// than the stack allows. Passing means no crash, no sanitizer report and no leak.

#include "tests/brannoc/fuzz/brannoc_fuzz_target.h"

#include "tests/support/fuzz_corpus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string brannoc_corpus_dir = TARNWICK_TEST_DATA "/brannoc/fuzz_corpus";

int run_model(const std::string& input) {
    return LLVMFuzzerTestOneInput((const uint8_t*)input.data(), input.size());
}

const std::vector<std::string> property_fragments = {
    "SPEC ",
    "LTLSPEC ",
    "INVARSPEC ",
    "PSLSPEC ",
    "COMPUTE MIN [",
    "AG ",
    "EF ",
    "AX ",
    "E [",
    "A [",
    " U ",
    " S ",
    "X ",
    "G ",
    "F ",
    "Y ",
    "H ",
    "O ",
    "!",
    "next(",
    "DEFINE ",
    "FAIRNESS ",
    "JUSTICE ",
    "COMPASSION (",
    "forall i in {0:3} : ",
    "always ",
    "{",
    "}",
    ";",
    "(",
    ")",
    ":=",
    " & ",
    " | ",
    " -> ",
    " <-> ",
    "case ",
    "esac",
    "TRUE",
    "x",
    "d0",
};

TEST(BrannocModelFuzz, CorpusThenBoundedMutations) {
    std::vector<std::string> corpus = fuzz_corpus::read_corpus(brannoc_corpus_dir);
    ASSERT_FALSE(corpus.empty());
    fuzz_corpus::for_each_input(
        corpus, property_fragments, 20260401u, 120, 1,
        [](std::string& input, int i, std::mt19937&) { input[0] = (char)(i & 1); },
        [](const std::string& input) { EXPECT_EQ(0, run_model(input)); });
}

} // namespace
