#ifndef CORE_UTILS_WORD_NUMBER_PRIVATE_H
#define CORE_UTILS_WORD_NUMBER_PRIVATE_H

// The records of word numbers and their manager, for the word-number files only.

#include "core/utils/object.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"

#include <cstddef>
#include <string>
#include <unordered_map>

// One number per (value, width) made from an integer or by an operation.
struct WordNumberKey {
    WordNumberValue value;
    int width;
    bool operator==(const WordNumberKey& other) const {
        return value == other.value && width == other.width;
    }
};

struct WordNumberKeyHash {
    size_t operator()(const WordNumberKey& key) const {
        uint64_t h = key.value * 0x9E3779B97F4A7C15ull ^ (uint64_t)key.width;
        return (size_t)(h ^ (h >> 29));
    }
};

typedef std::unordered_map<WordNumberKey, WordNumber_ptr, WordNumberKeyHash> WordNumberTable;
// One number per interned text for parsed numbers.
typedef std::unordered_map<string_ptr, WordNumber_ptr> ParsedWordNumberTable;

typedef struct WordNumber_TAG {
    WordNumberValue value; // bits at and above the width are zero
    int width;             // 1 to 64
    string_ptr parsed_string;
} WordNumber;

typedef struct WordNumberMgr_TAG {
    EnvObject __parent__;

    WordNumberTable* numbers;
    ParsedWordNumberTable* parsed_numbers;
    UStringMgr_ptr strings;  // texts of parsed numbers
    std::string* error_text; // the last formatted parse error
} WordNumberMgr;

// The width's bits set.
inline WordNumberValue word_number_mask(int width) {
    return width >= 64 ? ~(WordNumberValue)0 : (((WordNumberValue)1 << width) - 1);
}

#endif
