// A plain driver of the model parser's fuzz target: it replays the seed corpus, then runs a
// bounded mutation of it from a fixed seed. Passing means no crash, no sanitizer report and no
// leak once the shared environment is torn down.

#include "tests/core/parser/fuzz/smv_fuzz_target.h"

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

const std::string corpus_dir = TARNWICK_TEST_DATA "/core/parser/smv_corpus";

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
    return LLVMFuzzerTestOneInput((const uint8_t*)input.data(), input.size());
}

// Fragments that take a mutation into the grammar's less travelled corners.
const char* const dictionary[] = {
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
    "\0",
};

std::string mutate(std::string input, const std::vector<std::string>& corpus, std::mt19937& rng) {
    auto below = [&rng](size_t n) { return n == 0 ? 0 : (size_t)(rng() % n); };
    int edits = 1 + (int)below(8);
    for (int i = 0; i < edits; ++i) {
        size_t at = below(input.size() + 1);
        switch (below(6)) {
        case 0:
            if (!input.empty()) {
                input[below(input.size())] ^= (char)(1u << below(8));
            }
            break;
        case 1:
            input.insert(at, 1, (char)below(256));
            break;
        case 2: {
            const char* fragment = dictionary[below(sizeof dictionary / sizeof dictionary[0])];
            input.insert(at, fragment, std::max<size_t>(1, std::char_traits<char>::length(fragment)));
            break;
        }
        case 3:
            input.erase(at, below(16));
            break;
        case 4:
            input.insert(at, input.substr(below(input.size() + 1), below(32)));
            break;
        default: {
            const std::string& other = corpus[below(corpus.size())];
            input.insert(at, other.substr(below(other.size() + 1), below(64)));
            break;
        }
        }
    }
    if (input.size() > 4096) {
        input.resize(4096);
    }
    return input;
}

TEST(SmvParserFuzz, CorpusThenBoundedMutations) {
    std::vector<std::string> corpus = read_corpus();
    ASSERT_FALSE(corpus.empty());
    testing::internal::CaptureStdout();
    for (const std::string& input : corpus) {
        EXPECT_EQ(0, run(input));
    }
    std::mt19937 rng(20240611u);
    for (int i = 0; i < 3000; ++i) {
        std::string input = mutate(corpus[rng() % corpus.size()], corpus, rng);
        // Every reader and option setting gets its share.
        if (!input.empty() && i % 2 == 0) {
            input[0] = (char)rng();
        }
        EXPECT_EQ(0, run(input));
    }
    testing::internal::GetCapturedStdout();
    smv_fuzz_teardown();
}

} // namespace
