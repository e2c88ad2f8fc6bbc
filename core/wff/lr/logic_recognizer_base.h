#ifndef CORE_WFF_LR_LOGIC_RECOGNIZER_BASE_H
#define CORE_WFF_LR_LOGIC_RECOGNIZER_BASE_H

// The base of every logic recognizer walker: recognize(self, expression, context) returns the
// logic of the expression (LogicType); the null node is not handled.

#include "core/node/node_walker.h"
#include "core/wff/lr/master_logic_recognizer.h"

#include <cstddef>

typedef struct LogicRecognizerBase_TAG* LogicRecognizerBase_ptr;

#define LOGIC_RECOGNIZER_BASE(x) ((LogicRecognizerBase_ptr)(x))

LogicRecognizerBase_ptr LogicRecognizerBase_create(BrannocEnv_ptr env, const char* name, int low,
                                                   size_t num);
LogicType LogicRecognizerBase_recognize(LogicRecognizerBase_ptr self, node_ptr expression,
                                        node_ptr context);

// "Core WFF Logic Recognizer": the core codes 129 to 254.
LogicRecognizerBase_ptr LogicRecognizerCore_create(BrannocEnv_ptr env);

#endif
