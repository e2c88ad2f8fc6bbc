// A second environment over the terms of a first, in mode 1, that decides
// whether formulas hold together with a model's pins.
#ifndef TESTS_ZENTROV_THEORY_FP_FP_REFEREE_H
#define TESTS_ZENTROV_THEORY_FP_FP_REFEREE_H

#include "zentrov/api/zentrov.h"

#include <vector>

namespace fpreferee {

// The mode-1 verdict on the formulas and the pins (formulas over env's
// terms, each pinning a term to its model value); the pins that the
// referee refuses to assert are counted in refused.
inline zent_result mode1_verdict(zent_env env, const std::vector<zent_term>& formulas,
                                 const std::vector<zent_term>& pins, int* refused = nullptr) {
    zent_config cfg = zent_create_config();
    zent_set_option(cfg, "theory.fp.mode", "1");
    zent_env referee = zent_create_shared_env(cfg, env);
    zent_destroy_config(cfg);
    for (zent_term f : formulas) {
        zent_assert_formula(referee, f);
    }
    for (zent_term p : pins) {
        if (zent_assert_formula(referee, p) != 0 && refused) {
            ++*refused;
        }
    }
    const zent_result r = zent_solve(referee);
    zent_destroy_env(referee);
    return r;
}

} // namespace fpreferee

#endif
