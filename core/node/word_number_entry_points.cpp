/*
 * Holds the one record of word-number functions that callers share.
 */
#include "core/node/word_number_entry_points.h"

WordNumberEntryPoints& EntryPoints_word_number() {
    static WordNumberEntryPoints entry_points;
    return entry_points;
}
