// A plain driver of the SMT-LIB readers' fuzz target: it replays the seed
// corpus, then runs a bounded mutation of it from a fixed seed. Passing means
// no crash, no escaping exception, no sanitizer report and no leak.

#include "zentrov/parser/fuzz/smtlib_fuzz_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string corpus_dir = TARNWICK_TEST_DATA "/zentrov/parser/smtlib_corpus";

std::vector<std::string> read_corpus() {
    std::vector<std::string> names;
    DIR* directory = opendir(corpus_dir.c_str());
    if (directory == nullptr) {
        return {};
    }
    for (dirent* entry = readdir(directory); entry != nullptr; entry = readdir(directory)) {
        if (entry->d_name[0] != '.') {
            names.push_back(entry->d_name);
        }
    }
    closedir(directory);
    std::sort(names.begin(), names.end());
    std::vector<std::string> inputs;
    for (const std::string& name : names) {
        std::ifstream in(corpus_dir + "/" + name, std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return inputs;
}

int run(const std::string& input) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// Fragments that take a mutation into the grammars' less travelled corners.
const char* const dictionary[] = {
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
    "\xff",
    "\0",
};

std::string mutate(std::string input, const std::vector<std::string>& corpus, std::mt19937& rng) {
    auto below = [&rng](size_t n) { return n == 0 ? 0 : (size_t)(rng() % n); };
    int edits = 1 + (int)below(8);
    for (int i = 0; i < edits; ++i) {
        // The reader byte stays in front.
        size_t at = 1 + below(input.size());
        switch (below(6)) {
        case 0:
            if (input.size() > 1) {
                input[1 + below(input.size() - 1)] ^= (char)(1u << below(8));
            }
            break;
        case 1:
            input.insert(std::min(at, input.size()), 1, (char)below(256));
            break;
        case 2: {
            const char* fragment = dictionary[below(sizeof dictionary / sizeof dictionary[0])];
            input.insert(std::min(at, input.size()), fragment,
                         std::max<size_t>(1, std::char_traits<char>::length(fragment)));
            break;
        }
        case 3:
            input.erase(std::min(at, input.size()), below(16));
            break;
        case 4:
            input.insert(std::min(at, input.size()),
                         input.substr(below(input.size() + 1), below(32)));
            break;
        default: {
            const std::string& other = corpus[below(corpus.size())];
            input.insert(std::min(at, input.size()),
                         other.substr(1 + below(other.size()), below(64)));
            break;
        }
        }
    }
    if (input.size() > 4096) {
        input.resize(4096);
    }
    return input;
}

TEST(SmtLibReaderFuzz, CorpusThenBoundedMutations) {
    std::vector<std::string> corpus = read_corpus();
    ASSERT_FALSE(corpus.empty());
    testing::internal::CaptureStdout();
    for (const std::string& input : corpus) {
        EXPECT_EQ(0, run(input));
    }
    std::mt19937 rng(20240611u);
    for (int i = 0; i < 3000; ++i) {
        std::string input = mutate(corpus[rng() % corpus.size()], corpus, rng);
        // Every reader gets its share.
        if (i % 3 == 0) {
            input[0] = (char)('0' + rng() % 5);
        }
        EXPECT_EQ(0, run(input));
    }
    // Nothing a reader skips is written out.
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

} // namespace
