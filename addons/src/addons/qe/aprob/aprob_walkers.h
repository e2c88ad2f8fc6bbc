#ifndef ADDONS_SRC_ADDONS_QE_APROB_APROB_WALKERS_H
#define ADDONS_SRC_ADDONS_QE_APROB_APROB_WALKERS_H

// The type checker, printer and normaliser of the abstraction-problem node types 3500 to 3503
// (existential quantification, marked expressions, BDD leaves).

#include "core/utils/handles.h"

typedef struct CheckerAprob_TAG* CheckerAprob_ptr;
typedef struct PrinterAprob_TAG* PrinterAprob_ptr;
typedef struct NormalizerAprob_TAG* NormalizerAprob_ptr;

CheckerAprob_ptr CheckerAprob_create(BrannocEnv_ptr env, const char* name);
PrinterAprob_ptr PrinterAprob_create(DDMgr_ptr dd, const char* name);
NormalizerAprob_ptr NormalizerAprob_create(BrannocEnv_ptr env, const char* name);

#endif
