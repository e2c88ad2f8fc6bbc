/*
 * Provides the shared part of the logic recognizers: a node walker extended with a replaceable
 * recognize function. Initialisation sets up the walker first and then installs the finalizer and
 * a default recognize that raises an internal error. Calls from outside go through the function
 * pointer, so a concrete recognizer has to put its own function there after initialisation, not
 * before.
 */
#include "core/wff/lr/logic_recognizer_base_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

static LogicType logic_recognizer_base_recognize(LogicRecognizerBase_ptr self, node_ptr expression,
                                                 node_ptr context) {
    (void)expression;
    (void)context;
    auto errmgr = (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                                     ENV_ERROR_MANAGER);
    ErrorMgr_internal_error(errmgr, "%s: Pure virtual method\n", "logic_recognizer_base_recognize");
}

static void logic_recognizer_base_finalize(Object_ptr object, void* arg) {
    (void)arg;
    // The walker part is released before the memory that holds it. As the object is freed with
    // MMfree, it must have been allocated with MMalloc.
    auto self = (LogicRecognizerBase_ptr)object;
    logic_recognizer_base_deinit(self);
    MMfree(self);
}

void logic_recognizer_base_init(LogicRecognizerBase_ptr self, BrannocEnv_ptr env, const char* name,
                                int low, size_t num) {
    node_walker_init(NODE_WALKER(self), env, name, low, num, false);
    OBJECT(self)->finalize = logic_recognizer_base_finalize;
    self->recognize = logic_recognizer_base_recognize;
}

void logic_recognizer_base_deinit(LogicRecognizerBase_ptr self) {
    node_walker_deinit(NODE_WALKER(self));
}

LogicRecognizerBase_ptr LogicRecognizerBase_create(BrannocEnv_ptr env, const char* name, int low,
                                                   size_t num) {
    auto self = (LogicRecognizerBase_ptr)MMalloc(sizeof(LogicRecognizerBase));
    logic_recognizer_base_init(self, env, name, low, num);
    return self;
}

LogicType LogicRecognizerBase_recognize(LogicRecognizerBase_ptr self, node_ptr expression,
                                        node_ptr context) {
    return self->recognize(self, expression, context);
}
