#include "expression_api/manager.h"

#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "expression_api/expression_builder.h"
#include "expression_api/type.h"
#include "quarl/mm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using brannoc::Manager;

// The library's settings after start-up, with the word-bit encoding following the API option.
// The second start-up comes after a run that parsed a declared name and freed the tree: the
// flattener must not find that tree as a module list.
TEST(Manager, StartUpSettingsAndCleanQuit) {
    for (bool word_bits : {true, false}) {
        SCOPED_TRACE(word_bits);
        brannoc::Options::release_options();
        Manager::options().update_option("bdd_encoding_word_bits", word_bits);
        Manager::initialize();
        ASSERT_NE(Manager::environment(), nullptr);
        OptsHandler_ptr opts = Manager::environment()->get_options();
        char* heuristics =
            OptsHandler_get_string_representation_option_value(opts, "bdd_static_order_heuristics");
        char* order = OptsHandler_get_string_representation_option_value(opts, "vars_order_type");
        EXPECT_STREQ(heuristics, "none");
        EXPECT_STREQ(order, "inputs_before_bi");
        MMfree(heuristics);
        MMfree(order);
        EXPECT_EQ(get_verbose_level(opts), 0);
        EXPECT_FALSE(opt_enable_sexp2bdd_caching(opts));
        EXPECT_TRUE(opt_on_failure_script_quits(opts));
        EXPECT_EQ(OptsHandler_get_bool_option_value(opts, "bdd_encode_word_bits"), word_bits);
        EXPECT_EQ(Manager::environment()->current_layer_name(), "brannocapi_layer_1");

        // Handles, declarations and lent encoders all go before quit.
        brannoc::EnvironmentImpl& env = *Manager::environment();
        std::unique_ptr<brannoc::Type> boolean(brannoc::Type::new_boolean_type(env));
        std::unique_ptr<brannoc::Declaration> p(env.declare_variable("p", *boolean));
        std::unique_ptr<brannoc::Expression> bdd(
            static_cast<const brannoc::ScalarExpression*>(p->identifier_expression())->to_bdd(env));
        ASSERT_NE(bdd, nullptr);
        env.new_zentrov_encoder(false);
        bdd.reset();
        p.reset();
        boolean.reset();
        Manager::quit();
    }
    brannoc::Options::release_options();
}

} // namespace

namespace {

// A reset gives a fresh API environment over the restarted library, also when the old one had
// encodings, lent encoders and a definition holding a BDD.
TEST(Manager, ResetReplacesTheEnvironment) {
    Manager::initialize();
    {
        brannoc::EnvironmentImpl& env = *Manager::environment();
        std::unique_ptr<brannoc::Type> boolean(brannoc::Type::new_boolean_type(env));
        std::unique_ptr<brannoc::Declaration> p(env.declare_variable("p", *boolean));
        std::unique_ptr<brannoc::Expression> bdd(
            static_cast<const brannoc::ScalarExpression*>(p->identifier_expression())->to_bdd(env));
        ASSERT_NE(bdd, nullptr);
        delete env.declare_definition("q", *bdd);
        env.new_zentrov_encoder(false);
        env.new_zentrov_encoder(true);
    }
    Manager::reset();
    brannoc::EnvironmentImpl& env = *Manager::environment();
    EXPECT_TRUE(env.declarations_map().empty());
    EXPECT_TRUE(env.definitions_map().empty());
    EXPECT_EQ(env.current_layer_name(), "brannocapi_layer_1");
    std::unique_ptr<brannoc::Type> boolean(brannoc::Type::new_boolean_type(env));
    std::unique_ptr<brannoc::Declaration> p(env.declare_variable("p", *boolean));
    std::unique_ptr<brannoc::Expression> bdd(
        static_cast<const brannoc::ScalarExpression*>(p->identifier_expression())->to_bdd(env));
    ASSERT_NE(bdd, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<const brannoc::BddExpression&>(*bdd).count_minterm(1), 1.0);
    EXPECT_NE(env.new_zentrov_encoder(true), nullptr);
    bdd.reset();
    p.reset();
    boolean.reset();
    Manager::quit();
}

} // namespace
