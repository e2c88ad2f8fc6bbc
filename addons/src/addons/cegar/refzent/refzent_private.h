#ifndef ADDONS_SRC_ADDONS_CEGAR_REFZENT_REFZENT_PRIVATE_H
#define ADDONS_SRC_ADDONS_CEGAR_REFZENT_REFZENT_PRIVATE_H

// The refiner's record.

#include "addons/src/addons/cegar/refzent/refzent.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/compile/PredicateNormaliser.h"

#include <unordered_map>
#include <vector>

// A fairness variable of the refiner's layer and the constraint it stands for.
struct RefzentFairnessEntry {
    node_ptr var;
    node_ptr constraint; // J, or CONS(p, q) of a compassion pair
    bool compassion;
};

struct Refzent_TAG {
    int method;
    AbstractionMgr_ptr manager;
    BrannocEnv_ptr concrete;
    BrannocEnv_ptr abstract;
    Prop_ptr property;
    ZentEnc_ptr encoder;
    PredicateNormaliser_ptr normaliser;
    Trace_ptr trace;
    int plain_result;
    int trace_length;
    hash_ptr concretization_memo;
    std::vector<int> groups;
    int group_count;
    int precondition_counter;
    NodeList_ptr precondition_worklist;
    // Null values stand for "no precondition".
    std::unordered_map<node_ptr, node_ptr>* precondition_memo;
    int fairness_result;
    std::vector<RefzentFairnessEntry> fairness_map;
    SymbLayer_ptr fairness_layer;
    // Whether the layer reached the encodings, so that unmake removes exactly what was added.
    bool fairness_in_bool_enc;
    bool fairness_in_bdd_enc;
    bool fairness_in_encoder;
};

#endif
