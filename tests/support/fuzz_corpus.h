// Seed corpora and a bounded mutation of them, for the plain drivers that
// run the fuzz targets with the tests.
#ifndef TESTS_SUPPORT_FUZZ_CORPUS_H
#define TESTS_SUPPORT_FUZZ_CORPUS_H

#include <algorithm>
#include <cstddef>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fuzz_corpus {

// The files of a directory, by name; empty when it cannot be read.
inline std::vector<std::string> read_corpus(const std::string& dir) {
    std::vector<std::string> names;
    DIR* directory = opendir(dir.c_str());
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
        std::ifstream in(dir + "/" + name, std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return inputs;
}

// One to eight edits of input (bit flips, random bytes, dictionary
// fragments, erasures, copies from itself and from the corpus), none before
// position keep; the result is cut to 4096 bytes. input must hold at least
// keep bytes, and so must every corpus entry.
inline std::string mutate(std::string input, const std::vector<std::string>& corpus,
                          std::mt19937& rng, const std::vector<std::string>& dictionary,
                          std::size_t keep = 0) {
    auto below = [&rng](std::size_t n) { return n == 0 ? 0 : (std::size_t)(rng() % n); };
    int edits = 1 + (int)below(8);
    for (int i = 0; i < edits; ++i) {
        std::size_t at = keep + below(input.size() + 1 - keep);
        switch (below(6)) {
        case 0:
            if (input.size() > keep) {
                input[keep + below(input.size() - keep)] ^= (char)(1u << below(8));
            }
            break;
        case 1:
            input.insert(at, 1, (char)below(256));
            break;
        case 2: {
            const std::string& fragment = dictionary[below(dictionary.size())];
            input.insert(at, fragment.empty() ? std::string(1, '\0') : fragment);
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
            input.insert(at, other.substr(keep + below(other.size() + 1 - keep), below(64)));
            break;
        }
        }
    }
    if (input.size() > 4096) {
        input.resize(4096);
    }
    return input;
}

// The inputs a bounded run gives the target: the corpus itself, then count
// mutations from seed; after each mutation, pick(input, i, rng) may rewrite
// the bytes that choose how the target reads it.
inline void for_each_input(const std::vector<std::string>& corpus,
                           const std::vector<std::string>& dictionary, unsigned seed, int count,
                           std::size_t keep,
                           const std::function<void(std::string&, int, std::mt19937&)>& pick,
                           const std::function<void(const std::string&)>& run) {
    for (const std::string& input : corpus) {
        run(input);
    }
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        std::string input = mutate(corpus[rng() % corpus.size()], corpus, rng, dictionary, keep);
        pick(input, i, rng);
        run(input);
    }
}

} // namespace fuzz_corpus

#endif
