#ifndef TESTS_CORE_FAKE_WORD_NUMBERS_H
#define TESTS_CORE_FAKE_WORD_NUMBERS_H

// A stand-in for the word-number package behind the node package's word-number entry points:
// numbers are plain records, printed as 0[us]d<width>_<value> whatever the base, and normalised
// to a fixed record of the same value and width.

#include "core/node/word_number_entry_points.h"

#include <cstdint>
#include <deque>

struct FakeWord {
    uint64_t value;
    int width;
};

class FakeWordNumbers {
public:
    FakeWordNumbers() : saved_(EntryPoints_word_number()) {
        WordNumberEntryPoints& entry_points = EntryPoints_word_number();
        entry_points.WordNumber_to_based_string = to_based_string;
        entry_points.WordNumber_get_sign = get_sign;
        entry_points.WordNumberMgr_normalize_word_number = normalize;
    }
    ~FakeWordNumbers() { EntryPoints_word_number() = saved_; }

    WordNumber_ptr make(uint64_t value, int width) {
        words_.push_back(FakeWord{value, width});
        return (WordNumber_ptr)&words_.back();
    }
    // The record that normalisation gives for any number of this value and width.
    static WordNumber_ptr canonical(uint64_t value, int width) {
        static std::deque<FakeWord> canonical_words;
        for (FakeWord& word : canonical_words) {
            if (word.value == value && word.width == width) {
                return (WordNumber_ptr)&word;
            }
        }
        canonical_words.push_back(FakeWord{value, width});
        return (WordNumber_ptr)&canonical_words.back();
    }

private:
    static const char* to_based_string(WordNumber_ptr number, int base, bool is_signed) {
        static char buffer[64];
        auto word = (const FakeWord*)number;
        std::snprintf(buffer, sizeof(buffer), "0%sd%d_%llu(base %d)", is_signed ? "s" : "u",
                      word->width, (unsigned long long)word->value, base);
        return buffer;
    }
    static bool get_sign(WordNumber_ptr number) {
        auto word = (const FakeWord*)number;
        return ((word->value >> (word->width - 1)) & 1u) != 0;
    }
    static WordNumber_ptr normalize(WordNumberMgr_ptr, WordNumber_ptr number) {
        auto word = (const FakeWord*)number;
        return canonical(word->value, word->width);
    }

    WordNumberEntryPoints saved_;
    std::deque<FakeWord> words_;
};

#endif
