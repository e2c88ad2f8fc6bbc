// A plain driver of the abstraction-problem reader's fuzz target: it replays the seed corpus,
// then runs a bounded mutation of it from a fixed seed. Passing means no crash, no sanitizer
// report and no leak once the shared environment is torn down.

#include "tests/addons/qe/parser/fuzz/aprob_fuzz_target.h"

#include "tests/support/fuzz_corpus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string aprob_corpus_dir = TARNWICK_TEST_DATA "/addons/qe/aprob_corpus";

// Fragments that take a mutation into the grammar's less travelled corners.
const std::vector<std::string> aprob_dictionary = {
    "VAR ", "PRED ", "MIRROR ", "ABSTRACT ", "exists ", "next(", "case ", "esac", " : ", ";",
    "boolean", "integer", "real", "word[3]", "signed word[2]", "array word[2] of word[3]",
    "array 0..3 of ", "{a, b}", "0..3", "<p.q[1]> := ", "self", ".", "[", "]", "(", ")", "::",
    "<<", ">>", "<<<", " union ", " in ", " xor ", " xnor ", "<->", "->", "!", "&", "|",
    "READ(", "WRITE(", "extend(", "bool(", "word1(", "floor(", "0ud4_3", "0sb3_101",
    "2147483648", "1.5", "2e-3", "f'3/4", "\"q\"", "--", "/--", "--/", "\n# 7\n", "\n#x\n",
    "a-b", ",", "#", "\xff", std::string(1, '\0'),
};

TEST(AprobParserFuzz, CorpusThenBoundedMutations) {
    std::vector<std::string> corpus = fuzz_corpus::read_corpus(aprob_corpus_dir);
    ASSERT_FALSE(corpus.empty());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fuzz_corpus::for_each_input(
        corpus, aprob_dictionary, 20261218u, 2000, 0,
        [](std::string& input, int i, std::mt19937& rng) {
            // Both readers get their share.
            if (!input.empty() && i % 2 == 0) {
                input[0] = (char)rng();
            }
        },
        [](const std::string& input) {
            EXPECT_EQ(0, aprob_fuzz_one_input((const uint8_t*)input.data(), input.size()));
        });
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    aprob_fuzz_teardown();
}

} // namespace
