#include "core/mc/mc_names.h"

const char* Bdd_BddOregJusticeEmptinessBddAlgorithmType_to_string(int algorithm) {
    switch (algorithm) {
    case 0:
        return "EL_bwd";
    case 1:
        return "EL_fwd";
    default:
        return "Unknown";
    }
}
