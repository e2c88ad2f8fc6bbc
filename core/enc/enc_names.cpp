// Names of the variable-ordering types and static order heuristics, and what each ordering type
// visits.

#include "core/enc/enc_pkg.h"

#include "core/compile/symb_table/SymbCache.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/stream_mgr.h"

#include <cstring>

namespace {

// Translates between option texts and the integer codes of ordering types and static heuristics.
// Ordering types are driven by one table in which the row index is the code, so both name lookups,
// the masks and the interleaving flag read the same rows. Heuristics use direct comparisons
// instead. Functions that take a code treat an unknown one as a programming error, while those
// that take a text return an unknown or error code that the caller has to check.
struct VarsOrdRecord {
    const char* name;
    unsigned int first_mask;
    unsigned int second_mask; // 0: none
    bool interleaved;
};

const unsigned int INPUT_MASK = STT_INPUT_VAR;
const unsigned int STATE_FROZEN_MASK = STT_STATE_VAR | STT_FROZEN_VAR;
const unsigned int ALL_VARS_MASK = STT_VAR;

// Row position is the code, so rows must stay in step with the VARS_ORD constants:
// VARS_ORD_TOPOLOGICAL has to be 2 here. A new row also needs its name in the text of valid types
// below, which is written out by hand.
const VarsOrdRecord vars_ord_types[] = {
    {"inputs_before", INPUT_MASK, STATE_FROZEN_MASK, false},
    {"inputs_after", STATE_FROZEN_MASK, INPUT_MASK, false},
    {"topological", ALL_VARS_MASK, 0, false},
    {"inputs_before_bi", INPUT_MASK, STATE_FROZEN_MASK, true},
    {"inputs_after_bi", STATE_FROZEN_MASK, INPUT_MASK, true},
    {"topological_bi", ALL_VARS_MASK, 0, true},
};

const int VARS_ORD_COUNT = (int)(sizeof(vars_ord_types) / sizeof(vars_ord_types[0]));

const VarsOrdRecord& vars_ord(int order) {
    if (order < 0 || order >= VARS_ORD_COUNT) {
        error_unreachable_code();
    }
    return vars_ord_types[order];
}

} // namespace

const char* Enc_vars_ord_to_string(int order) {
    return vars_ord(order).name;
}

// The match is exact and case-sensitive, and the text must not be null. The deprecated name is
// accepted with a warning, which a null stream manager suppresses.
int Enc_string_to_vars_ord(const char* text, StreamMgr_ptr streams) {
    for (int order = 0; order < VARS_ORD_COUNT; ++order) {
        if (std::strcmp(vars_ord_types[order].name, text) == 0) {
            return order;
        }
    }
    if (std::strcmp(text, "lexicographic") == 0) {
        if (streams != nullptr) {
            StreamMgr_print_error(streams, "Warning: value \"lexicographic\" is a deprecated "
                                           "feature. Use \"topological\" instead.\n");
        }
        return VARS_ORD_TOPOLOGICAL;
    }
    return VARS_ORD_UNKNOWN;
}

const char* Enc_get_valid_vars_ord_types(void) {
    return "inputs_before, inputs_after, topological, inputs_before_bi, inputs_after_bi, "
           "topological_bi";
}

// The result is the number of passes over the variables. "inputs_before" gives the input mask,
// then state and frozen together, and returns 2; "topological" covers everything in one mask and
// returns 1, with masks[1] set to 0.
int Enc_vars_ord_kind_masks(int order, unsigned int masks[2]) {
    const VarsOrdRecord& record = vars_ord(order);
    masks[0] = record.first_mask;
    masks[1] = record.second_mask;
    return record.second_mask != 0 ? 2 : 1;
}

bool Enc_is_bit_interleaving(int order) {
    return vars_ord(order).interleaved;
}

const char* Enc_bdd_static_order_heuristics_to_string(int heuristics) {
    switch (heuristics) {
    case BDD_STATIC_ORDER_HEURISTICS_NONE:
        return "none";
    case BDD_STATIC_ORDER_HEURISTICS_BASIC:
        return "basic";
    default:
        error_unreachable_code();
    }
}

int Enc_string_to_bdd_static_order_heuristics(const char* text) {
    if (std::strcmp(text, "none") == 0) {
        return BDD_STATIC_ORDER_HEURISTICS_NONE;
    }
    if (std::strcmp(text, "basic") == 0) {
        return BDD_STATIC_ORDER_HEURISTICS_BASIC;
    }
    return BDD_STATIC_ORDER_HEURISTICS_ERROR;
}

const char* Enc_get_valid_bdd_static_order_heuristics(void) {
    return "none, basic";
}
