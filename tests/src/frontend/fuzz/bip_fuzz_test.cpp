// A plain driver of the BIP front end's fuzz target: it replays the seed corpus, then runs a
// bounded mutation of it from a fixed seed. Passing means no crash, no escaping exception, no
// sanitizer report and no leak.

#include "tests/src/frontend/fuzz/bip_fuzz_target.h"

#include "tests/support/fuzz_corpus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string corpus_dir = TARNWICK_TEST_DATA "/src/frontend/bip_corpus";

int run(const std::string& input) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// Fragments that take a mutation into the grammar's less travelled corners.
const std::vector<std::string> dictionary = {
    "package ",
    "end",
    "port type ",
    "atom type ",
    "compound type ",
    "connector type ",
    "data int ",
    "export port ",
    "place ",
    "initial to ",
    "on ",
    " from ",
    " to ",
    " provided (",
    " do { ",
    "}",
    "if (",
    ") then ",
    " else ",
    "fi",
    "define ",
    "' ",
    "component ",
    "connector ",
    "BIPTARGET (",
    "x = x + 1; ",
    "0x100000001",
    "4294967297",
    "2147483647",
    "1.5e99999",
    " / 0",
    " * ",
    "((((((((",
    "--",
    "//",
    "/*",
    "\xff",
    std::string(1, '\0'),
};

TEST(BipFrontEndFuzz, CorpusThenBoundedMutations) {
    std::vector<std::string> corpus = fuzz_corpus::read_corpus(corpus_dir);
    ASSERT_FALSE(corpus.empty());
    fuzz_corpus::for_each_input(
        corpus, dictionary, 20240611u, 2000, 0, [](std::string&, int, std::mt19937&) {},
        [](const std::string& input) { EXPECT_EQ(0, run(input)); });
}

} // namespace
