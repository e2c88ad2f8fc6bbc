// A plain driver of the readers' fuzz target (SMT-LIB and DIMACS): it replays the seed
// corpus, then runs a bounded mutation of it from a fixed seed. Passing means
// no crash, no escaping exception, no sanitizer report and no leak.

#include "tests/zentrov/parser/fuzz/smtlib_fuzz_target.h"

#include "tests/support/fuzz_corpus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string corpus_dir = TARNWICK_TEST_DATA "/zentrov/parser/smtlib_corpus";

int run(const std::string& input) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// Fragments that take a mutation into the grammars' less travelled corners.
const std::vector<std::string> dictionary = {
    "(",
    ")",
    "(_ ",
    "(! ",
    ":named ",
    ":pattern ",
    "(as ",
    "(let ((",
    "(forall ((",
    "(define-fun ",
    "(define-sort ",
    "(declare-sort ",
    "(declare-fun ",
    "(assert ",
    "(push ",
    "(pop ",
    "(set-logic ",
    "(set-option ",
    "(check-sat)",
    "(exit)",
    "(get-value (",
    "(check-sat-assumptions (",
    ".internal-parse-terms",
    "(Array ",
    "(_ BitVec ",
    "(_ FloatingPoint ",
    "(_ bv",
    "#x",
    "#b",
    "|",
    "\\|",
    "\"",
    "\\\"",
    ";",
    "\n",
    "\r",
    "\r\n",
    "2147483648",
    "4294967296",
    "99999999999999999999",
    "0.5",
    "007",
    "-1",
    "(fp ",
    "(_ NaN ",
    "(_ to_fp ",
    "RNE ",
    "(_ extract ",
    "(_ repeat ",
    "(_ divisible ",
    "(/ ",
    "(- ",
    "(distinct ",
    "(ite ",
    "(= ",
    "((as const ",
    "(bvsmod ",
    "(fp.min ",
    ":extrafuns ((",
    ":extrapreds ((",
    ":extrasorts (",
    ":formula ",
    ":assumption ",
    ":status ",
    ":logic ",
    "(flet ($",
    "(let (?",
    "bv5[",
    "bvbin",
    "bvhex",
    "[",
    ":",
    "]",
    "{",
    "\\}",
    "}",
    "p cnf ",
    "c ",
    " 0\n",
    "%\n",
    "100000000",
    "\xff",
    "\0",
};

TEST(SmtLibReaderFuzz, CorpusThenBoundedMutations) {
    std::vector<std::string> corpus = fuzz_corpus::read_corpus(corpus_dir);
    ASSERT_FALSE(corpus.empty());
    testing::internal::CaptureStdout();
    // The reader byte in front stays; every reader gets its share.
    fuzz_corpus::for_each_input(
        corpus, dictionary, 20240611u, 2000, 1,
        [](std::string& input, int i, std::mt19937& rng) {
            if (i % 3 == 0) {
                input[0] = (char)('0' + rng() % 6);
            }
        },
        [](const std::string& input) { EXPECT_EQ(0, run(input)); });
    // Nothing a reader skips is written out.
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

} // namespace
