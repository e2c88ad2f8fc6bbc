// Names of the variable-ordering and static-order options.

#include "core/enc/enc_pkg.h"

#include "core/utils/fatal_reports.h"

const char* Enc_vars_ord_to_string(int order) {
    static const char* const names[] = {"inputs_before",    "inputs_after",    "topological",
                                        "inputs_before_bi", "inputs_after_bi", "topological_bi"};
    if (order < 0 || order >= (int)(sizeof(names) / sizeof(names[0]))) {
        error_unreachable_code();
    }
    return names[order];
}

const char* Enc_bdd_static_order_heuristics_to_string(int heuristics) {
    switch (heuristics) {
    case 0:
        return "none";
    case 1:
        return "basic";
    default:
        error_unreachable_code();
    }
}
