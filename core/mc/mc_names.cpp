/*
 * Converts between algorithm numbers and option texts through one table whose index is the enum
 * value, so its order must match the enum.
 */
#include "core/mc/mc_names.h"

#include <cstring>

namespace {

const char* const names[] = {"EL_bwd", "EL_fwd"};
// Bounds both lookups, whereas the printer walks the array itself; change it together with the
// table.
const int name_count = 2;

} // namespace

int Bdd_BddOregJusticeEmptinessBddAlgorithmType_from_string(const char* name) {
    for (int algorithm = 0; algorithm < name_count; ++algorithm) {
        // A null name skips strcmp and ends as -1.
        if (name != nullptr && std::strcmp(name, names[algorithm]) == 0) {
            return algorithm;
        }
    }
    return BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_INVALID;
}

const char* Bdd_BddOregJusticeEmptinessBddAlgorithmType_to_string(int algorithm) {
    // Keeps -1, a failed lookup's result, from indexing the table.
    if (algorithm < 0 || algorithm >= name_count) {
        return "Unknown";
    }
    return names[algorithm];
}

void Bdd_print_available_BddOregJusticeEmptinessBddAlgorithms(FILE* file) {
    std::fprintf(file, "The available algorithms are: ");
    for (const char* name : names) {
        std::fprintf(file, "%s ", name);
    }
    std::fprintf(file, "\n");
}
