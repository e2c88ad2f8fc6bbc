// Flat functions: interpolation groups, interpolants and exported proofs.
#include "zentrov/api/capi.h"

#include "zentrov/proof/proofmanager.h"

using namespace zent;
using namespace zent::capi;

namespace {

// A proof handle is the node's own address in another type. No wrapper is allocated, so handles
// need no release of their own, and a null pointer converts to a null handle and back.
ExternalProof* record(zent_proof p) {
    return reinterpret_cast<ExternalProof*>(p);
}

zent_proof handle(ExternalProof* p) {
    return reinterpret_cast<zent_proof>(p);
}

} // namespace

extern "C" {

int zent_create_itp_group(zent_env env) {
    return guard(env, -1, [&]() { return env_of(env)->new_interpolation_group(); });
}

int zent_set_itp_group(zent_env env, int group) {
    return guard(env, -1, [&]() {
        env_of(env)->set_interpolation_group(group);
        return 0;
    });
}

zent_term zent_get_interpolant(zent_env env, int* groups_of_a, size_t count) {
    return guard(env, zent_error_term, [&]() {
        Environment* e = env_of(env);
        // A null array is accepted with a count of 0 and then gives an empty group list.
        if (count > 0 && !groups_of_a) {
            throw bad_handle("invalid group array (null)");
        }
        std::vector<int> groups(groups_of_a, groups_of_a + count);
        return mk(e->get_interpolant(groups));
    });
}

// Null is returned both when the solver has no proof and when something throws, so the two can't
// be told apart from the result. Otherwise the caller owns the manager and gives it back through
// zent_destroy_proof_manager.
zent_proof_manager zent_get_proof_manager(zent_env env) {
    try {
        Environment* e = env_of(env);
        proof::Proof* p = e->get_dpll_solver()->get_unsat_proof();
        if (!p) {
            return nullptr;
        }
        return reinterpret_cast<zent_proof_manager>(new ProofManager(
            e->get_term_manager(), e->get_dpll_solver(), e->get_theory_manager(), p));
    } catch (...) {
        count_memory_failure();
        return nullptr;
    }
}

void zent_destroy_proof_manager(zent_proof_manager manager) {
    // Deleting null does nothing, so the null result of a failed zent_get_proof_manager may be
    // passed in.
    delete reinterpret_cast<ProofManager*>(manager);
}

zent_proof zent_get_proof(zent_proof_manager manager) {
    if (!manager) {
        return nullptr;
    }
    try {
        return handle(reinterpret_cast<ProofManager*>(manager)->get());
    } catch (...) {
        count_memory_failure();
        return nullptr;
    }
}

size_t zent_proof_id(zent_proof p) {
    return p ? static_cast<size_t>(record(p)->get_id()) : 0;
}

int zent_proof_is_term(zent_proof p) {
    // The && binds tighter than the conditional, so a null handle gives 0 without the node being
    // read.
    return p && record(p)->is_term() ? 1 : 0;
}

zent_term zent_proof_get_term(zent_proof p) {
    // A null handle and a node without a term both end as the error term; zent_proof_is_term
    // answers which kind of node it is.
    const Term* t = p ? record(p)->get_term() : nullptr;
    return t ? mk(t) : zent_error_term;
}

const char* zent_proof_get_name(zent_proof p) {
    return p ? record(p)->get_name() : nullptr;
}

size_t zent_proof_get_arity(zent_proof p) {
    // A null handle has arity 0, so a loop over its children runs no step.
    return p ? static_cast<size_t>(record(p)->get_arity()) : 0;
}

zent_proof zent_proof_get_child(zent_proof p, size_t i) {
    // The index is passed on as it is; callers take it from 0 up to one below
    // zent_proof_get_arity.
    return p ? handle(record(p)->get_child(i)) : nullptr;
}

} // extern "C"
