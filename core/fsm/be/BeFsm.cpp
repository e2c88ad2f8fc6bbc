/*
 * Converts the formulas of an expression machine to BEs, hands them out and conjoins them with
 * those of another machine. Copying and destroying act on the record alone and leave the BEs and
 * fairness cells as they are. A product uses the manager of self's encoding for both operands, so
 * both machines need to be built over the same encoding.
 */
#include "core/fsm/be/BeFsm.h"

#include "core/bmc/bmc_conv.h"
#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/object.h"
#include "quarl/mm.h"

typedef struct BeFsm_TAG {
    BeEnc_ptr be_enc; // not owned
    be_ptr init;
    be_ptr invar;
    be_ptr trans;
    node_ptr fairness_list;
} BeFsm;

namespace {

NodeMgr_ptr node_manager(BeEnc_ptr be_enc) {
    return (NodeMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(be_enc)),
                                             ENV_NODE_MGR);
}

} // namespace

BeFsm_ptr BeFsm_create(BeEnc_ptr be_enc, be_ptr init, be_ptr invar, be_ptr trans,
                       node_ptr fairness_list) {
    BeFsm_ptr self = (BeFsm_ptr)MMalloc(sizeof(BeFsm));
    self->be_enc = be_enc;
    self->init = init;
    self->invar = invar;
    self->trans = trans;
    self->fairness_list = fairness_list;
    return self;
}

BeFsm_ptr BeFsm_create_from_sexp_fsm(BeEnc_ptr be_enc, const SexpFsm_ptr bfsm) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(be_enc));
    node_ptr propositional =
        Bmc_CheckFairnessListForPropositionalFormulae(env, SexpFsm_get_justice(bfsm));
    node_ptr fairness = Bmc_Conv_BexpList2BeList(be_enc, propositional);
    be_ptr trans = Bmc_Conv_Bexp2Be(be_enc, SexpFsm_get_trans(bfsm));
    be_ptr invar = Bmc_Conv_Bexp2Be(be_enc, SexpFsm_get_invar(bfsm));
    be_ptr init = Bmc_Conv_Bexp2Be(be_enc, SexpFsm_get_init(bfsm));
    // Only the intermediate list is released, and only after the conversion to BEs above has read
    // it.
    free_list(node_manager(be_enc), propositional);
    return BeFsm_create(be_enc, init, invar, trans, fairness);
}

void BeFsm_destroy(BeFsm_ptr self) {
    MMfree(self);
}

BeFsm_ptr BeFsm_copy(BeFsm_ptr self) {
    return BeFsm_create(self->be_enc, self->init, self->invar, self->trans, self->fairness_list);
}

BeEnc_ptr BeFsm_get_be_encoding(const BeFsm_ptr self) {
    return self->be_enc;
}

be_ptr BeFsm_get_init(const BeFsm_ptr self) {
    return self->init;
}

be_ptr BeFsm_get_invar(const BeFsm_ptr self) {
    return self->invar;
}

be_ptr BeFsm_get_trans(const BeFsm_ptr self) {
    return self->trans;
}

node_ptr BeFsm_get_fairness_list(const BeFsm_ptr self) {
    return self->fairness_list;
}

// Changes self alone. Its fields get new values and new cells go before the old fairness list, so
// a copy made earlier still sees its old formulas and list.
void BeFsm_apply_synchronous_product(BeFsm_ptr self, const BeFsm_ptr other) {
    NodeMgr_ptr nodes = node_manager(self->be_enc);
    for (node_ptr list = other->fairness_list; list != nullptr; list = cdr(list)) {
        // With self [a] and other [x, y], the steps give [x, a] and then [y, x, a]; the cell of a
        // is reused, not copied.
        self->fairness_list = NodeMgr_cons(nodes, car(list), self->fairness_list);
    }
    Be_Manager_ptr mgr = BeEnc_get_be_manager(self->be_enc);
    self->init = Be_And(mgr, self->init, other->init);
    self->trans = Be_And(mgr, self->trans, other->trans);
    self->invar = Be_And(mgr, self->invar, other->invar);
}
