/*
 * Finds the logic of an expression by handing it to a registered walker that accepts it, with a
 * cache in front. MasterLogicRecognizer_recognize looks in the cache and dispatches on a miss; the
 * dispatch code here stores nothing itself, so an answer is remembered once
 * master_logic_recognizer_insert has been called for it. Lookup and insert build their key through
 * the same helper, which is what makes a stored answer findable again. The object extends
 * MasterNodeWalker and is torn down through its finalize hook.
 */
#include "core/wff/lr/master_logic_recognizer.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_walker_private.h"
#include "core/utils/assoc.h"
#include "core/utils/object_private.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/lr/logic_recognizer_base.h"
#include "quarl/mm.h"

typedef struct MasterLogicRecognizer_TAG {
    // Must stay the first member: self is cast to MasterNodeWalker and to Object, which works
    // while the base sits at offset zero.
    MasterNodeWalker __parent__;

    hash_ptr cache; // key node -> LogicType, never cleared
} MasterLogicRecognizer;

namespace {

BrannocEnv_ptr master_env(MasterLogicRecognizer_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

// The expression itself without a context, else the shared CONTEXT(context, expression).
node_ptr cache_key(MasterLogicRecognizer_ptr self, node_ptr expression, node_ptr context) {
    if (context == nullptr) {
        return expression;
    }
    auto nodemgr = (NodeMgr_ptr)BrannocEnv_get_value(master_env(self), ENV_NODE_MGR);
    return NodeMgr_find_node(nodemgr, CONTEXT, context, expression);
}

// Runs through Object_destroy. The memory of self goes last because both steps before it still
// read self.
void master_logic_recognizer_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (MasterLogicRecognizer_ptr)object;
    free_assoc(self->cache);
    master_node_walker_deinit(MASTER_NODE_WALKER(self));
    MMfree(self);
}

} // namespace

MasterLogicRecognizer_ptr MasterLogicRecognizer_create(BrannocEnv_ptr env) {
    auto self = (MasterLogicRecognizer_ptr)MMalloc(sizeof(MasterLogicRecognizer));
    master_node_walker_init(MASTER_NODE_WALKER(self), env);
    // Set after the base init, so that this hook, which also frees the cache, is the one that
    // stays.
    OBJECT(self)->finalize = master_logic_recognizer_finalize;
    self->cache = new_assoc();
    return self;
}

MasterLogicRecognizer_ptr
MasterLogicRecognizer_create_with_default_recognizers(BrannocEnv_ptr env) {
    MasterLogicRecognizer_ptr self = MasterLogicRecognizer_create(env);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(self),
                                     NODE_WALKER(LogicRecognizerCore_create(env)));
    return self;
}

void MasterLogicRecognizer_destroy(MasterLogicRecognizer_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

LogicType MasterLogicRecognizer_recognize(MasterLogicRecognizer_ptr self, node_ptr expression,
                                          node_ptr context) {
    LogicType cached = master_logic_recognizer_lookup(self, expression, context);
    if (cached != LOGIC_NONE) {
        return cached;
    }
    return master_logic_recognizer_recognize(self, expression, context);
}

LogicType master_logic_recognizer_recognize(MasterLogicRecognizer_ptr self, node_ptr expression,
                                            node_ptr context) {
    NodeWalker_ptr walker = master_node_walker_find_handler(MASTER_NODE_WALKER(self), expression);
    if (walker != nullptr) {
        return LogicRecognizerBase_recognize(LOGIC_RECOGNIZER_BASE(walker), expression, context);
    }
    BrannocEnv_ptr env = master_env(self);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    // The expression is printed twice, in the WFF syntax and as an s-expression. The caller still
    // gets a result and carries on.
    StreamMgr_print_error(streams,
                          "Warning: no compatible logic recognizer found for expression:\n");
    StreamMgr_nprint_error(streams, (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER),
                           "%N", expression);
    StreamMgr_print_error(streams, "\n");
    StreamMgr_nprint_error(streams, (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_SEXP_PRINTER),
                           "%N", expression);
    return LOGIC_UNKNOWN;
}

LogicType master_logic_recognizer_lookup(MasterLogicRecognizer_ptr self, node_ptr expression,
                                         node_ptr context) {
    // A missing key gives a null node, which reads as 0, that is LOGIC_NONE. Inserting LOGIC_NONE
    // would therefore look like a miss.
    return (LogicType)NODE_TO_INT(find_assoc(self->cache, cache_key(self, expression, context)));
}

void master_logic_recognizer_insert(MasterLogicRecognizer_ptr self, node_ptr expression,
                                    node_ptr context, LogicType type) {
    insert_assoc(self->cache, cache_key(self, expression, context), NODE_FROM_INT(type));
}

LogicType master_logic_recognizer_merge(MasterLogicRecognizer_ptr self, LogicType type1,
                                        LogicType type2) {
    (void)self;
    // Relies on the numeric order of LogicType: LOGIC_NEXT (2) with LOGIC_PROPOSITIONAL (1) gives
    // 2. LOGIC_UNKNOWN is the greatest, so one unrecognised part makes the whole unknown.
    return type1 > type2 ? type1 : type2;
}
