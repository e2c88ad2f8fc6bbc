// The flat functions of existential elimination and formula simplification.
#include "zentrov/api/capi.h"
#include "zentrov/existelim/boolsimplifier.h"
#include "zentrov/existelim/existelim.h"
#include "zentrov/existelim/formulasimplifier.h"
#include "zentrov/existelim/nnfconverter.h"

namespace zent {
namespace {

// Runs f; every error becomes the error term, and the last error stays.
template <class F> zent_term quiet_term(F&& f) noexcept {
    // The conversion by mk is inside the try as well, so a failure there also gives the error
    // term. As the function is noexcept, nothing can leave it into C code.
    try {
        return capi::mk(f());
    } catch (...) {
        capi::count_memory_failure();
        return zent_error_term;
    }
}

} // namespace
} // namespace zent

using namespace zent;

extern "C" {

zent_term zent_exist_elim(zent_env env, zent_term formula, zent_term* vars, size_t count,
                          zent_exist_elim_algorithm algorithm, zent_exist_elim_options options) {
    // C callers can pass any integer as an enum, so the value is checked before the cast to the
    // internal type below. A wrong one returns at once, before the environment or the formula is
    // touched.
    if (algorithm != ZENT_EXIST_ELIM_ALLSMT_FM && algorithm != ZENT_EXIST_ELIM_VTS) {
        return zent_error_term;
    }
    return quiet_term([&]() {
        Environment* e = capi::env_of(env);
        const Term* f = capi::term(formula);
        // A null array is accepted together with a count of 0, which means that there are no
        // variables to eliminate.
        if (count > 0 && !vars) {
            throw capi::bad_handle("invalid variable array (null)");
        }
        std::vector<const Term*> to_elim;
        for (size_t i = 0; i < count; ++i) {
            to_elim.push_back(capi::term(vars[i]));
        }
        existelim::ExistElimOptions opts;
        // The C options are integers, and any nonzero value switches one on. The remaining fields
        // are fixed here and can't be set through this function.
        opts.toplevel_propagation = options.toplevel_propagation != 0;
        opts.boolean_simplifications = options.boolean_simplifications != 0;
        opts.remove_redundant_constraints = options.remove_redundant_constraints != 0;
        opts.allsat_minimize_model = true;
        opts.max_models = -1;
        // No caller can ask for equalities as pairs of inequalities.
        opts.fm_split_equalities = false;
        return existelim::exist_elim(e->get_term_manager(), &e->get_logger(), f, to_elim,
                                     static_cast<existelim::ExistElimAlgorithm>(algorithm), opts);
    });
}

zent_term zent_to_nnf(zent_env env, zent_term formula) {
    return quiet_term([&]() {
        Environment* e = capi::env_of(env);
        // The converter is built for this one call, so nothing it holds carries over to the next
        // conversion.
        existelim::NnfConverter nnf(e->get_term_manager());
        return nnf(capi::term(formula));
    });
}

zent_term zent_aig_simplify(zent_env env, zent_term formula) {
    // Unlike the other three functions of this group, this one runs under guard with the
    // environment, so its errors take the usual reporting path instead of leaving the last error
    // untouched.
    return capi::guard(env, zent_error_term, [&]() {
        Environment* e = capi::env_of(env);
        existelim::AigBoolSimplifier aig(e->get_term_manager());
        return capi::mk(aig(capi::term(formula)));
    });
}

zent_term zent_lra_simplify(zent_env env, zent_term formula) {
    return quiet_term([&]() {
        Environment* e = capi::env_of(env);
        // The formula simplifier is given a pointer to this object. Declaring it first means that
        // it is destroyed last and outlives its user.
        existelim::AigBoolSimplifier aig(e->get_term_manager());
        existelim::FormulaSimplifier simplifier(e->get_term_manager(), &e->get_logger(), &aig);
        return simplifier(capi::term(formula));
    });
}

} // extern "C"
