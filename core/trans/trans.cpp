/*
 * Converts between relation kinds and their option texts through one table indexed by the kind's
 * value.
 */
#include "core/trans/trans.h"

#include <cstring>

namespace {

// Ordered by enum value, 0 to 2, since both lookups index by kind.
const char* const names[] = {"Monolithic", "Threshold", "Iwls95CP"};

} // namespace

TransType TransType_from_string(const char* text) {
    for (int type = TRANS_TYPE_MONOLITHIC; type <= TRANS_TYPE_IWLS95CP; ++type) {
        if (text != nullptr && std::strcmp(text, names[type]) == 0) {
            return type;
        }
    }
    return TRANS_TYPE_INVALID;
}

const char* TransType_to_string(TransType type) {
    if (type < TRANS_TYPE_MONOLITHIC || type > TRANS_TYPE_IWLS95CP) {
        return "Unknown";
    }
    return names[type];
}
