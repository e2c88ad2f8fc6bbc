#ifndef CORE_MC_MC_NAMES_H
#define CORE_MC_MC_NAMES_H

// 0 "EL_bwd", 1 "EL_fwd", any other "Unknown".
const char* Bdd_BddOregJusticeEmptinessBddAlgorithmType_to_string(int algorithm);

#endif
