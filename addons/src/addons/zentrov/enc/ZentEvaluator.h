#ifndef ADDONS_SRC_ADDONS_ZENTROV_ENC_ZENTEVALUATOR_H
#define ADDONS_SRC_ADDONS_ZENTROV_ENC_ZENTEVALUATOR_H

// The evaluator of defines on trace steps that folds what the simplifying constructors leave
// (arithmetic over constants, for one) through the SMT encoder's normaliser.

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/trace/eval/BaseEvaluator.h"

typedef struct ZentEvaluator_TAG* ZentEvaluator_ptr;

#define ZENT_EVALUATOR(x) ((ZentEvaluator_ptr)(x))

// The encoder must outlive the evaluator.
ZentEvaluator_ptr ZentEvaluator_create(ZentEnc_ptr enc);
void ZentEvaluator_destroy(ZentEvaluator_ptr self);

// Makes an evaluator over the environment's global SMT encoder the trace manager's evaluator.
void Zentrov_register_evaluator(BrannocEnv_ptr env);

#endif
