// A plain driver of the PSL reader's fuzz target: it replays the seed corpus, then runs a bounded
// mutation of it from a fixed seed. Passing means no crash, no sanitizer report and no leak once
// the shared environment is torn down.

#include "tests/core/parser/fuzz/psl_fuzz_target.h"

#include "tests/support/fuzz_corpus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string psl_corpus_dir = TARNWICK_TEST_DATA "/core/parser/psl_corpus";

// Fragments that take a mutation into the grammar's less travelled corners.
const std::vector<std::string> psl_dictionary = {
    "\r",
    "\r\n",
    "-- ",
    "always ",
    "never ",
    "eventually! ",
    "next ",
    "next! ",
    "X ",
    "X! ",
    "G ",
    "F ",
    " until ",
    " until!_ ",
    " before ",
    " abort ",
    "next_event!(",
    "next_event_a(",
    "next_a![",
    "within!(",
    "whilenot_(",
    "{",
    "}",
    "[*",
    "[+]",
    "[=",
    "[->",
    "|->",
    "|=>",
    " !",
    ";",
    ":",
    "::",
    "forall ",
    "forany ",
    " in ",
    "boolean",
    "{1:3}",
    "[0:2]",
    "NAME ",
    " := ",
    " IN ",
    "case ",
    "esac",
    "?",
    "AG ",
    "A [",
    " U ",
    " W ",
    "select(",
    "toint(",
    "0ud4_1",
    "2147483648",
    "1.5",
    "\"q\"",
    "--",
    "/--",
    "--/",
    "\n",
    "(",
    ")",
    ",",
    "inf",
    "@",
    "\xff",
    std::string(1, '\0'),
};

TEST(PslParserFuzz, CorpusThenBoundedMutations) {
    std::vector<std::string> corpus = fuzz_corpus::read_corpus(psl_corpus_dir);
    ASSERT_FALSE(corpus.empty());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fuzz_corpus::for_each_input(
        corpus, psl_dictionary, 20261217u, 2000, 0,
        [](std::string& input, int i, std::mt19937& rng) {
            // Every reader gets its share.
            if (!input.empty() && i % 2 == 0) {
                input[0] = (char)rng();
            }
        },
        [](const std::string& input) {
            EXPECT_EQ(0, psl_fuzz_one_input((const uint8_t*)input.data(), input.size()));
        });
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    psl_fuzz_teardown();
}

} // namespace
