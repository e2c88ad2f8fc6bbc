// An environment whose command ran out of memory is torn down while memory is still short: its
// destructors allocate nothing.
#include "zentrov/api/environment.h"
#include "zentrov/parser/smtlib2parser.h"
#include "zentrov/utils/configuration.h"

#include "tests/zentrov/api/memory_exhaustion.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

// Solves a small bit-vector script first, so that the environment has been through a full assert
// and check before memory runs short. With the flag set, an assertion whose sides are 64 * 8 = 512
// bits wide must end in bad_alloc. Parser, environment and configuration then go in reverse order
// of construction, as each was built from the one before.
TEST(EnvironmentTeardown, AfterMemoryRanOutNothingIsAllocated) {
    auto config = std::make_unique<zent::Configuration>();
    auto env = std::make_unique<zent::Environment>(config.get());
    auto parser = std::make_unique<zent::SmtLib2Parser>(env->get_term_manager(), false);
    std::istringstream script("(set-logic QF_BV)(declare-fun x () (_ BitVec 8))"
                              "(declare-fun y () (_ BitVec 8))"
                              "(assert (= ((_ repeat 4) x) (bvadd ((_ repeat 4) y) #x01010101)))");
    env->assert_formula(parser->parse(script));
    EXPECT_EQ(env->check(), 1);
    std::istringstream next("(assert (distinct ((_ repeat 64) x) ((_ repeat 64) (bvnot y))))");

    memory_exhaustion::exhausted = true;
    bool refused = false;
    try {
        env->assert_formula(parser->parse(next));
    } catch (const std::bad_alloc&) {
        refused = true;
    }
    parser.reset();
    env.reset();
    config.reset();
    // Cleared before the expectation, since reporting a failure builds strings and needs memory.
    memory_exhaustion::exhausted = false;

    EXPECT_TRUE(refused);
}

} // namespace
