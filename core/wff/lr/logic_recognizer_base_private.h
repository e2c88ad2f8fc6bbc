/*
 * Lays out the recognizer object for the code that implements or extends it.
 */
#ifndef CORE_WFF_LR_LOGIC_RECOGNIZER_BASE_PRIVATE_H
#define CORE_WFF_LR_LOGIC_RECOGNIZER_BASE_PRIVATE_H

#include "core/node/node_walker_private.h"
#include "core/wff/lr/logic_recognizer_base.h"

typedef struct LogicRecognizerBase_TAG {
    /* Must remain the first field, because the finalizer casts the object pointer straight back to
       this struct. */
    NodeWalker __parent__;

    LogicType (*recognize)(LogicRecognizerBase_ptr self, node_ptr expression, node_ptr context);
} LogicRecognizerBase;

void logic_recognizer_base_init(LogicRecognizerBase_ptr self, BrannocEnv_ptr env, const char* name,
                                int low, size_t num);
void logic_recognizer_base_deinit(LogicRecognizerBase_ptr self);

#endif
