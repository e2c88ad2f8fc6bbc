#include "addons/src/addons/cegar/refzent/refzent.h"

#include "addons/src/addons/abstraction/utils/abstraction_utils.h"

struct Refzent_TAG {
    int method;
    AbstractionMgr_ptr manager;
};

void Refzent_cfg_init(RefzentCfg* cfg) { cfg->method = 0; }

Refzent_ptr Refzent_create(RefzentCfg cfg, AbstractionMgr_ptr mgr, int prop_index) {
    (void)prop_index;
    Refzent_ptr self = new Refzent_TAG();
    self->method = cfg.method;
    self->manager = mgr;
    return self;
}

void Refzent_destroy(Refzent_ptr self) { delete self; }

#define REFZENT_UNWRITTEN(self)                                                                    \
    abstraction_invalid_code(AbstractionMgr_get_concrete_environment((self)->manager), __FILE__,   \
                             __LINE__, __func__)

void Refzent_make(Refzent_ptr self, int trace_index) {
    (void)trace_index;
    REFZENT_UNWRITTEN(self);
}
bool Refzent_genuine(Refzent_ptr self) { REFZENT_UNWRITTEN(self); }
NodeList_ptr Refzent_refinement(Refzent_ptr self) { REFZENT_UNWRITTEN(self); }
void Refzent_unmake(Refzent_ptr self) { REFZENT_UNWRITTEN(self); }
void cegar_extract_predicates(SymbTable_ptr, node_ptr, NodeList_ptr) {}
node_ptr cegar_concretization(AbstractionMgr_ptr mgr, hash_ptr, node_ptr) {
    abstraction_invalid_code(AbstractionMgr_get_concrete_environment(mgr), __FILE__, __LINE__,
                             __func__);
}
node_ptr weakest_precondition(Refzent_ptr self, node_ptr) { REFZENT_UNWRITTEN(self); }
