#ifndef CORE_NODE_WORD_NUMBER_ENTRY_POINTS_H
#define CORE_NODE_WORD_NUMBER_ENTRY_POINTS_H

// The word-number functions that the printers and the normalizer of word constants call. The
// word-number package fills the record when it starts (WordNumber_init); calling an entry point
// before that is a wiring fault (ENTRY_POINT, core/utils/entry_points.h).

#include "core/utils/entry_points.h"

typedef struct WordNumber_TAG* WordNumber_ptr;
typedef struct WordNumberMgr_TAG* WordNumberMgr_ptr;

struct WordNumberEntryPoints {
    // The constant's text in base 2, 8, 10 or 16; a buffer owned by the word-number package.
    const char* (*WordNumber_to_based_string)(WordNumber_ptr number, int base, bool is_signed);
    // Bit width - 1.
    bool (*WordNumber_get_sign)(WordNumber_ptr number);
    // The number of this manager with the same value, width and parsed text.
    WordNumber_ptr (*WordNumberMgr_normalize_word_number)(WordNumberMgr_ptr mgr,
                                                          WordNumber_ptr number);
};

WordNumberEntryPoints& EntryPoints_word_number();

#endif
