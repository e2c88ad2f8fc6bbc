// Terms shared by the equality solver and another theory: under every
// policy of interface equalities the answer is the right one, or unknown
// where the setting turns interface equalities off; never a wrong sat.
#include "zentrov/api/zentrov.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace combination_settings {
namespace {

// One problem: the declarations are read in a single call, the assertions are added one by one in
// order, and `answer` is the result required wherever the solver does not give up.
struct Case {
    const char* declarations;
    std::vector<const char*> assertions;
    zent_result answer;
};

// In the first three problems the other theory forces x = y while the distinct applications need x
// and y to differ, so neither side sees the conflict alone. For the bit-vectors, adding 1 modulo
// 16 maps different values to different values. The last problem leaves out y <= x, so x = 0 and y
// = 1 is a model.
const Case cases[] = {
    {"(declare-fun x () Int) (declare-fun y () Int) (declare-fun f (Int) Int)",
     {"(<= x y)", "(<= y x)", "(distinct (f x) (f y))"},
     ZENT_UNSAT},
    {"(declare-fun x () Real) (declare-fun y () Real) (declare-fun f (Real) Real)",
     {"(= (+ x 1.0) (+ y 1.0))", "(distinct (f x) (f y))"},
     ZENT_UNSAT},
    {"(declare-fun x () (_ BitVec 4)) (declare-fun y () (_ BitVec 4)) "
     "(declare-fun f ((_ BitVec 4)) (_ BitVec 4))",
     {"(= (bvadd x #x1) (bvadd y #x1))", "(distinct (f x) (f y))"},
     ZENT_UNSAT},
    {"(declare-fun x () Int) (declare-fun y () Int) (declare-fun f (Int) Int)",
     {"(<= x y)", "(distinct (f x) (f y))"},
     ZENT_SAT},
};

TEST(CombinationSettings, NoInterfaceEqualitiesGiveNoWrongSat) {
    for (int policy = 0; policy < 4; ++policy) {
        for (const char* propagation : {"true", "false"}) {
            for (const Case& c : cases) {
                const std::string what = "policy " + std::to_string(policy) + ", propagation " +
                                         propagation + ": " + c.assertions.back();
                // Each combination gets its own configuration and environment, so no learnt fact
                // or setting carries over to the next one.
                zent_config cfg = zent_create_config();
                ASSERT_EQ(0, zent_set_option(cfg, "model_generation", "true"));
                ASSERT_EQ(0, zent_set_option(cfg, "theory.interface_eq_policy",
                                             std::to_string(policy).c_str()));
                ASSERT_EQ(0, zent_set_option(cfg, "preprocessor.toplevel_propagation",
                                             propagation));
                zent_env env = zent_create_env(cfg);
                zent_destroy_config(cfg);
                ASSERT_FALSE(ZENT_ERROR_TERM(zent_from_smtlib2(env, c.declarations)));
                for (const char* a : c.assertions) {
                    ASSERT_EQ(0, zent_assert_formula(env, zent_from_string(env, a))) << a;
                }
                const zent_result r = zent_solve(env);
                // Unknown is accepted under policy 3 alone. A definite answer still goes to the
                // other branch there, so a sat for one of the first three problems fails under
                // every policy.
                if (policy == 3 && r == ZENT_UNKNOWN) {
                    EXPECT_STREQ("", zent_last_error_message(env)) << what;
                } else {
                    EXPECT_EQ(c.answer, r) << what << " " << zent_last_error_message(env);
                }
                zent_destroy_env(env);
            }
        }
    }
}

} // namespace
} // namespace combination_settings
