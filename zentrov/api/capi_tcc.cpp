// The flat functions of the incremental constraint checker.
#include "zentrov/api/capi.h"
#include "zentrov/api/tccenvironment.h"

namespace zent {
namespace {

// Lets C callers drive a TCCEnvironment through an opaque handle and plain result codes. A handle
// comes from zent_create_tcc_env and goes back to zent_destroy_tcc_env; the calls between them
// turn it into the C++ object with tcc_of and work inside quiet, so that no C++ exception crosses
// into the caller. A null handle therefore ends as the call's error value: -1, or ZENT_UNDEF for a
// value query.
TCCEnvironment* tcc_of(zent_tcc_env tcc) {
    if (!tcc) {
        throw capi::bad_handle("invalid constraint checker (null)");
    }
    return reinterpret_cast<TCCEnvironment*>(tcc);
}

// Runs f; every error becomes the error value, and no message is kept.
template <class R, class F> R quiet(R error_value, F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        capi::count_memory_failure();
        return error_value;
    }
}

// Shared body of calls that pass one term: 0 on success, -1 on failure. op is a plain function
// pointer, so the lambdas given to it cannot capture anything.
int status(zent_tcc_env tcc, void (*op)(TCCEnvironment*, const Term*), zent_term t) {
    return quiet(-1, [&]() {
        op(tcc_of(tcc), capi::term(t));
        return 0;
    });
}

} // namespace
} // namespace zent

using namespace zent;

extern "C" {

zent_tcc_env zent_create_tcc_env(zent_env env) {
    // The cast fixes the result type of quiet to the handle type; null tells the caller that
    // creation failed.
    return quiet(static_cast<zent_tcc_env>(nullptr), [&]() {
        Environment* e = capi::env_of(env);
        return reinterpret_cast<zent_tcc_env>(new TCCEnvironment(*e));
    });
}

void zent_destroy_tcc_env(zent_tcc_env tcc) {
    delete reinterpret_cast<TCCEnvironment*>(tcc);
}

int zent_tcc_add_constraint(zent_tcc_env tcc, zent_term constraint) {
    return status(
        tcc, [](TCCEnvironment* c, const Term* t) { c->add_constraint(t); }, constraint);
}

int zent_tcc_assert_formula(zent_tcc_env tcc, zent_term formula) {
    return status(
        tcc, [](TCCEnvironment* c, const Term* t) { c->assert_formula(t); }, formula);
}

int zent_tcc_assume(zent_tcc_env tcc, zent_term constraint, int value) {
    return quiet(-1, [&]() {
        tcc_of(tcc)->assume(capi::term(constraint), value != 0);
        return 0;
    });
}

int zent_tcc_undo(zent_tcc_env tcc, zent_term constraint) {
    return status(
        tcc, [](TCCEnvironment* c, const Term* t) { c->undo(t); }, constraint);
}

int zent_tcc_undo_all(zent_tcc_env tcc) {
    return quiet(-1, [&]() {
        tcc_of(tcc)->undo_all();
        return 0;
    });
}

// Passes on 1 and 0 from check and folds any other result into -1. The blamed term is stored only
// for 0, and only if out is given.
int zent_tcc_check(zent_tcc_env tcc, int, zent_term* out) {
    return quiet(-1, [&]() {
        const Term* blamed = nullptr;
        const int r = tcc_of(tcc)->check(blamed);
        if (r == 0 && out) {
            *out = capi::mk(blamed);
        }
        return r == 0 || r == 1 ? r : -1;
    });
}

int zent_tcc_solve(zent_tcc_env tcc, zent_term* out) {
    return quiet(-1, [&]() {
        const Term* blamed = nullptr;
        if (tcc_of(tcc)->solve(blamed)) {
            return 1;
        }
        if (out) {
            *out = capi::mk(blamed);
        }
        return 0;
    });
}

// ZENT_UNDEF stands for an undefined value and also for a failed call, so the caller cannot tell
// the two apart.
zent_truth_value zent_tcc_get_value(zent_tcc_env tcc, zent_term term) {
    return quiet(ZENT_UNDEF, [&]() {
        const lbool v = tcc_of(tcc)->get_value(capi::term(term));
        if (v == l_True) {
            return ZENT_TRUE;
        }
        return v == l_False ? ZENT_FALSE : ZENT_UNDEF;
    });
}

} // extern "C"
