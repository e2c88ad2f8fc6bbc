// The BDD abstraction engine. The abstract variables are declared for the call in a temporary
// layer of the concrete table, so the predicate equivalences and the concrete model live in one
// BDD manager; every concrete variable that is not mirrored is quantified along the schedule of
// the clustered list.

#include "addons/src/addons/abstraction/abstraction_bdd.h"

#include "addons/src/addons/abstraction/utils/abstraction_utils.h"
#include "addons/src/addons/abstraction/utils/e2e.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/fsm/FsmBuilder.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/fsm/bdd/FairnessList.h"
#include "core/node/node.h"
#include "core/opt/opts_handler.h"
#include "core/set/set.h"
#include "core/trans/bdd/BddTrans.h"
#include "core/trans/bdd/Cluster.h"
#include "core/trans/bdd/ClusterList.h"
#include "core/trans/bdd/ClusterOptions.h"
#include "core/wff/expr_mgr.h"

namespace {

// Copies are needed because the target is destroyed with its clusters, while the equivalence
// clusters are used again: the initial states and the transition relation both take them.
void append_copies(ClusterList_ptr target, ClusterList_ptr source) {
    for (ClusterListIterator_ptr iter = ClusterList_begin(source); !ClusterListIterator_is_end(iter);
         iter = ClusterListIterator_next(iter)) {
        ClusterList_append_cluster(target, Cluster_copy(ClusterList_get_cluster(source, iter)));
    }
}

// The caller keeps its own reference to the BDD; append_owned_bdd is the variant that gives it up.
void append_bdd(ClusterList_ptr target, DDMgr_ptr dd, bdd_ptr bdd) {
    Cluster_ptr cluster = Cluster_create(dd);
    Cluster_set_trans(cluster, dd, bdd);
    ClusterList_append_cluster(target, cluster);
}

// The call's state in the concrete environment; the destructor undoes whatever the preparation
// got to, on every way out.
class BddAbstraction {
public:
    // Only stores the two environments. C++ runs no destructor for an object whose constructor
    // throws, so everything that needs undoing is left to prepare.
    BddAbstraction(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract)
        : concrete_(concrete), abstract_(abstract) {}

    // Called on a constructed object, so that the destructor undoes a partial preparation.
    void prepare(BiMap_ptr predicates, NodeList_ptr mirrors) {
        BrannocEnv_ptr concrete = concrete_;
        BrannocEnv_ptr abstract = abstract_;
        st_ = (SymbTable_ptr)BrannocEnv_get_value(concrete, ENV_SYMB_TABLE);
        bool_enc_ = (BoolEnc_ptr)BrannocEnv_get_value(concrete, ENV_BOOL_ENCODER);
        enc_ = (BddEnc_ptr)BrannocEnv_get_value(concrete, ENV_BDD_ENCODER);
        dd_ = (DDMgr_ptr)BrannocEnv_get_value(concrete, ENV_DD_MGR);
        auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(concrete, ENV_EXPR_MANAGER);
        auto builder = (FsmBuilder_ptr)BrannocEnv_get_value(concrete, ENV_FSM_BUILDER);
        auto abs_st = (SymbTable_ptr)BrannocEnv_get_value(abstract, ENV_SYMB_TABLE);

        // Taken before the temporary layer is committed. Later the list would also hold the
        // abstract variables, and they would be quantified away with the concrete ones.
        vars_ = abstraction_get_vars_of_bddenc(enc_);
        layer_ = abstraction_create_temporary_layer(st_, ABSTRACTION_BDD_LAYER, SYMB_LAYER_POS_DEFAULT);
        NodeList_ptr abs_vars = BiMap_codomain(predicates);
        for (ListIter_ptr it = NodeList_get_first_iter(abs_vars); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            e2e_declare_from_symbol(abs_st, NodeList_get_elem_at(abs_vars, it), st_, layer_);
        }
        BaseEnc_commit_layer(BASE_ENC(bool_enc_), ABSTRACTION_BDD_LAYER);
        // Each flag is set only after its commit has succeeded, so the destructor removes the
        // layer just from the encoders that took it.
        in_bool_enc_ = true;
        BaseEnc_commit_layer(BASE_ENC(enc_), ABSTRACTION_BDD_LAYER);
        in_bdd_enc_ = true;

        // Collects "predicate iff variable" over the current state in p and the same under next in
        // p_next. For predicates a and b with variables v and w, p becomes (b iff w) and ((a iff
        // v) and TRUE). Without predicates both stay TRUE.
        node_ptr p = ExprMgr_true(exprs);
        node_ptr p_next = ExprMgr_true(exprs);
        BiMapIter iter;
        for (BiMap_gen_iter(predicates, &iter); !BiMap_iter_is_end(predicates, &iter);
             BiMap_iter_next(&iter)) {
            node_ptr pred = BiMap_iter_get_domain_element(predicates, &iter);
            // The variable is a node of the abstract environment and has to be ported before it
            // can stand in a concrete expression; the predicate is concrete already.
            node_ptr var = e2e_port_node(abstract, concrete,
                                         BiMap_iter_get_codomain_element(predicates, &iter));
            node_ptr equiv = ExprMgr_iff(exprs, pred, var);
            p = ExprMgr_and(exprs, equiv, p);
            p_next = ExprMgr_and(exprs, ExprMgr_next(exprs, equiv, st_), p_next);
        }
        lp_ = FsmBuilder_clusterize_expr(builder, enc_, p);
        lp_next_ = FsmBuilder_clusterize_expr(builder, enc_, p_next);

        // What is left out of this set survives in the result: with encoder variables a, b, c and
        // a mirror of b, the set is a and c. The abstract variables are not in the list and
        // survive too.
        Set_t quantified = Set_MakeEmpty();
        for (ListIter_ptr it = NodeList_get_first_iter(vars_); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            node_ptr var = NodeList_get_elem_at(vars_, it);
            if (!NodeList_belongs_to(mirrors, var)) {
                quantified = Set_AddMember(quantified, var);
            }
        }
        // The set is a local that the destructor does not know of, so it is released here on both
        // ways out.
        try {
            // One cube serves the initial states and the transition relation, so it is asked for
            // all kinds of variables.
            cube_ = BddEnc_get_vars_cube(enc_, quantified, BDD_ENC_ALL_KINDS);
        } catch (...) {
            Set_ReleaseSet(quantified);
            throw;
        }
        Set_ReleaseSet(quantified);
        options_ = ClusterOptions_create(
            (OptsHandler_ptr)BrannocEnv_get_value(concrete, ENV_OPTS_HANDLER));
        one_ = bdd_true(dd_);
    }

    // Frees the BDDs and cluster lists first, because they mention variables of the temporary
    // layer. The layer then leaves the encoders in reverse order of the commits, and the symbol
    // table last. Members still null or false mark steps that prepare did not reach.
    ~BddAbstraction() {
        if (one_ != nullptr) {
            bdd_free(dd_, one_);
        }
        if (options_ != nullptr) {
            ClusterOptions_destroy(options_);
        }
        if (cube_ != nullptr) {
            bdd_free(dd_, cube_);
        }
        if (lp_ != nullptr) {
            ClusterList_destroy(lp_);
        }
        if (lp_next_ != nullptr) {
            ClusterList_destroy(lp_next_);
        }
        if (in_bdd_enc_) {
            BaseEnc_remove_layer(BASE_ENC(enc_), ABSTRACTION_BDD_LAYER);
        }
        if (in_bool_enc_) {
            BaseEnc_remove_layer(BASE_ENC(bool_enc_), ABSTRACTION_BDD_LAYER);
        }
        if (layer_ != nullptr) {
            SymbTable_remove_layer(st_, layer_);
        }
        if (vars_ != nullptr) {
            NodeList_destroy(vars_);
        }
    }
    // A copy would undo the same preparation a second time.
    BddAbstraction(const BddAbstraction&) = delete;
    BddAbstraction& operator=(const BddAbstraction&) = delete;

    DDMgr_ptr dd() const { return dd_; }
    BddEnc_ptr enc() const { return enc_; }
    ClusterList_ptr lp() const { return lp_; }
    ClusterList_ptr lp_next() const { return lp_next_; }

    // The conjunction of the clusters with the quantified variables abstracted along the
    // schedule, ported into the abstract environment. The list stays the caller's.
    bdd_ptr image(ClusterList_ptr clusters) {
        // Grouping by the threshold yields a separate list, so the schedule is built on that one
        // and the caller's clusters stay as they were.
        ClusterList_ptr grouped = ClusterList_apply_threshold(clusters, options_);
        bdd_ptr result = nullptr;
        try {
            // The schedule has to exist before the image is taken. Starting from the true BDD adds
            // no constraint, so the result is just the quantified conjunction.
            ClusterList_build_schedule(grouped, cube_, one_);
            result = ClusterList_get_image_state(grouped, one_);
        } catch (...) {
            ClusterList_destroy(grouped);
            throw;
        }
        ClusterList_destroy(grouped);
        bdd_ptr ported = nullptr;
        try {
            // The ported BDD lives in the abstract DD manager and must be freed there, while the
            // intermediate result belongs to the concrete one and is freed here whether or not the
            // port succeeds.
            ported = e2e_port_bdd(concrete_, abstract_, result);
        } catch (...) {
            bdd_free(dd_, result);
            throw;
        }
        bdd_free(dd_, result);
        return ported;
    }

private:
    BrannocEnv_ptr concrete_;
    BrannocEnv_ptr abstract_;
    // These defaults tell the destructor how far prepare got, so a new resource needs a null or
    // false default and a matching step there.
    SymbTable_ptr st_ = nullptr;
    BoolEnc_ptr bool_enc_ = nullptr;
    BddEnc_ptr enc_ = nullptr;
    DDMgr_ptr dd_ = nullptr;
    NodeList_ptr vars_ = nullptr;
    SymbLayer_ptr layer_ = nullptr;
    bool in_bool_enc_ = false;
    bool in_bdd_enc_ = false;
    ClusterList_ptr lp_ = nullptr;
    ClusterList_ptr lp_next_ = nullptr;
    bdd_ptr cube_ = nullptr;
    ClusterOptions_ptr options_ = nullptr;
    bdd_ptr one_ = nullptr;
};

// The image of a list built here; the list is destroyed on every way out.
bdd_ptr image_of_owned(BddAbstraction& abs, ClusterList_ptr clusters) {
    // The caller must not touch the list after this call, even when it throws. That is why the
    // callers end their own cleanup block before calling it.
    bdd_ptr result = nullptr;
    try {
        result = abs.image(clusters);
    } catch (...) {
        ClusterList_destroy(clusters);
        throw;
    }
    ClusterList_destroy(clusters);
    return result;
}

// Appends a cluster holding the BDD and releases the BDD.
void append_owned_bdd(ClusterList_ptr target, DDMgr_ptr dd, bdd_ptr bdd) {
    append_bdd(target, dd, bdd);
    bdd_free(dd, bdd);
}

} // namespace

// Computes the initial states and the transition relation as two separate images and builds the
// FSM from them in the abstract environment.
BddFsm_ptr Abstraction_Bdd_bddfsm_from_bddfsm(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                                              BiMap_ptr predicates, NodeList_ptr mirrors,
                                              BddFsm_ptr fsm) {
    // Declared first, so its destructor runs last, after the lists and BDDs below that use the
    // temporary layer are gone.
    BddAbstraction abs(concrete, abstract);
    abs.prepare(predicates, mirrors);
    DDMgr_ptr dd = abs.dd();
    auto abs_dd = (DDMgr_ptr)BrannocEnv_get_value(abstract, ENV_DD_MGR);

    // Conjoins the initial states, the state constraints and the equivalences. Take a predicate "a
    // and b" with variable v, neither a nor b mirrored: initial states "a and b" give v, while
    // initial states "a" give TRUE, since b may have either value.
    ClusterList_ptr init_list = ClusterList_create(dd);
    try {
        append_owned_bdd(init_list, dd, BddFsm_get_init(fsm));
        append_owned_bdd(init_list, dd, BddFsm_get_state_constraints(fsm));
        append_copies(init_list, abs.lp());
    } catch (...) {
        ClusterList_destroy(init_list);
        throw;
    }
    bdd_ptr init = image_of_owned(abs, init_list);

    bdd_ptr trans = nullptr;
    try {
        ClusterList_ptr trans_list = BddTrans_get_clusterlist(BddFsm_get_trans(fsm));
        try {
            bdd_ptr invar = BddFsm_get_state_constraints(fsm);
            // The shifted copy is made before invar is appended, because appending releases invar.
            // The constraints are needed on both ends of a step.
            bdd_ptr next_invar = BddEnc_state_var_to_next_state_var(abs.enc(), invar);
            append_owned_bdd(trans_list, dd, invar);
            append_owned_bdd(trans_list, dd, next_invar);
            append_owned_bdd(trans_list, dd, BddFsm_get_input_constraints(fsm));
            // The first set ties the abstract variables to the values before the step, the second
            // to those after it.
            append_copies(trans_list, abs.lp());
            append_copies(trans_list, abs.lp_next());
        } catch (...) {
            ClusterList_destroy(trans_list);
            throw;
        }
        trans = image_of_owned(abs, trans_list);
    } catch (...) {
        // The initial states have already been ported, so they are released in the abstract
        // manager, not in the one the lists use.
        bdd_free(abs_dd, init);
        throw;
    }

    BddFsm_ptr result = nullptr;
    try {
        // The fairness lists are newly created in the abstract manager; the justice and compassion
        // conditions of the concrete FSM are not carried over.
        result = abstraction_bddfsm_from_bdd(abstract, init, trans, JusticeList_create(abs_dd),
                                             CompassionList_create(abs_dd));
    } catch (...) {
        bdd_free(abs_dd, init);
        bdd_free(abs_dd, trans);
        throw;
    }
    // The new FSM does not rely on these two references, so they are released on success as well.
    bdd_free(abs_dd, init);
    bdd_free(abs_dd, trans);
    return result;
}

// Abstracts a bare list of clusters. Only the current-state equivalences are added, so next-state
// values are not tied to predicate variables. The result belongs to the abstract DD manager and is
// the caller's to free.
bdd_ptr Abstraction_Bdd_bdd_from_clusterlist(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                                             BiMap_ptr predicates, NodeList_ptr mirrors,
                                             ClusterList_ptr clusters) {
    BddAbstraction abs(concrete, abstract);
    abs.prepare(predicates, mirrors);
    // Works on a copy, because image_of_owned destroys the list it is given and the original stays
    // with the caller.
    ClusterList_ptr list = ClusterList_copy(clusters);
    try {
        append_copies(list, abs.lp());
    } catch (...) {
        ClusterList_destroy(list);
        throw;
    }
    return image_of_owned(abs, list);
}
