#ifndef CORE_MC_MC_NAMES_H
#define CORE_MC_MC_NAMES_H

// The algorithms for the emptiness of justice constraints over BDDs (option
// "oreg_justice_emptiness_bdd_algorithm"): Emerson-Lei backward and forward.

#include <cstdio>

enum BddOregJusticeEmptinessBddAlgorithmType {
    BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_INVALID = -1,
    BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_BWD = 0,
    BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_FWD = 1,
};

// The exact texts "EL_bwd" and "EL_fwd"; -1 for any other.
int Bdd_BddOregJusticeEmptinessBddAlgorithmType_from_string(const char* name);
// 0 "EL_bwd", 1 "EL_fwd", any other "Unknown".
const char* Bdd_BddOregJusticeEmptinessBddAlgorithmType_to_string(int algorithm);
// "The available algorithms are: " and each name followed by a blank, then a newline.
void Bdd_print_available_BddOregJusticeEmptinessBddAlgorithms(FILE* file);

#endif
