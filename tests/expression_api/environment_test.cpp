/*
 * Checks how the environment groups new symbols into layers, lends encoders, stores declarations
 * and definitions, and parses text. Requesting an encoder is more than a lookup: it can commit the
 * open layer and start the next one, so the order of declarations and requests matters in the
 * layer tests. Declared and looked-up symbols come back as handles that the caller owns, while the
 * symbols themselves stay in the environment. Two tests change process-wide state, an environment
 * variable and the parser's result, and put it back before they end.
 */
#include "expression_api/environment.h"

#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/base/BaseEnc.h"
#include "core/utils/error_mgr.h"
#include "expression_api/internal.h"
#include "tests/expression_api/api_env.h"

#include <cstdlib>
#include <cstring>

namespace {

using brannoc::Declaration;
using brannoc::Definition;
using brannoc::EnvironmentImpl;
using brannoc::Expression;
using brannoc::Type;

class EnvironmentTest : public ApiEnv {
protected:
    // Reads the encoder straight from the underlying environment. Going through api->bdd_encoder()
    // could commit the open layer and so change the very thing being tested.
    bool committed_to_bdd(const char* layer) {
        return BaseEnc_layer_occurs(BASE_ENC(BrannocEnv_get_value(env, ENV_BDD_ENCODER)), layer);
    }
};

TEST_F(EnvironmentTest, LayersOpenOnlyAfterNewSymbols) {
    EXPECT_EQ(api->current_layer_name(), "brannocapi_layer_1");
    EXPECT_TRUE(SymbTable_has_layer(api->brannoc_symbol_table(), "brannocapi_layer_1"));
    EXPECT_STREQ(SymbTable_get_default_layers_class_name(api->brannoc_symbol_table()),
                 "BrannocAPI_Class");
    // The first request commits layer 1 and opens layer 2 even though this test has declared
    // nothing yet. The second one finds no new symbol and leaves layer 2 open.
    api->bdd_encoder();
    EXPECT_TRUE(committed_to_bdd("brannocapi_layer_1"));
    EXPECT_EQ(api->current_layer_name(), "brannocapi_layer_2");
    api->bdd_encoder();
    EXPECT_EQ(api->current_layer_name(), "brannocapi_layer_2");

    // A definition alone opens no layer; a variable does.
    declare_boolean("a");
    std::unique_ptr<Expression> body = handle(find(NOT, var("a")));
    // Only the returned handle is deleted; the definition stays in the environment.
    delete api->declare_definition("not_a", *body);
    api->boolean_encoder();
    EXPECT_EQ(api->current_layer_name(), "brannocapi_layer_3");
    // Layer 3 has received no variable, so the encoder request that follows has no reason to close
    // it.
    delete api->declare_definition("again", *body);
    api->global_zentrov_encoder();
    EXPECT_EQ(api->current_layer_name(), "brannocapi_layer_3");
    // bdd_encoder() was not called after a was declared, so the layer reached the BDD encoder
    // through a request for another encoder.
    EXPECT_TRUE(committed_to_bdd("brannocapi_layer_2"));
}

TEST_F(EnvironmentTest, EncoderPools) {
    ZentEnc_ptr first = api->new_zentrov_encoder(false);
    ZentEnc_ptr second = api->new_zentrov_encoder(false);
    EXPECT_NE(first, second);
    // Returned in the opposite order to their creation, so that the requests below show the pool's
    // order: the encoder returned first, second, is lent first.
    api->destroy_zentrov_encoder(second);
    api->destroy_zentrov_encoder(first);
    // Plain encoders never serve interpolation.
    ZentEnc_ptr interpolating = api->new_zentrov_encoder(true);
    EXPECT_NE(interpolating, first);
    EXPECT_NE(interpolating, second);
    EXPECT_EQ(api->new_zentrov_encoder(false), second);
    EXPECT_EQ(api->new_zentrov_encoder(false), first);
    api->destroy_zentrov_encoder(interpolating);
    // The interpolating encoder went back to a pool of its own and is found there again.
    EXPECT_EQ(api->new_zentrov_encoder(true), interpolating);
    // first and second stay lent: the environment destroys them.

    // A reused encoder knows the layers committed since it was made.
    api->destroy_zentrov_encoder(first);
    declare_boolean("late");
    ZentEnc_ptr reused = api->new_zentrov_encoder(false);
    EXPECT_EQ(reused, first);
    // The first request of this test closed layer 1, so late landed in layer 2. The encoder is
    // older than that layer and must have caught up when it was lent again.
    EXPECT_TRUE(BaseEnc_layer_occurs(BASE_ENC(reused), "brannocapi_layer_2"));
}

TEST_F(EnvironmentTest, SolverOptionPairs) {
    const char* saved = std::getenv("ZENT_BV_INTERPOLATION");
    // The text is copied because setenv and unsetenv may invalidate what getenv returned.
    // Afterwards the pointer is only compared with null.
    std::string saved_text = saved != nullptr ? saved : "";
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Vectors compare element by element, so the order of the pairs is checked as well as their
    // content.
    const Pairs base = {
        {"theory.la.split_rat_eq", "false"},  {"theory.bv.theory_propagation", "false"},
        {"preprocessor.simplification", "3"}, {"preprocessor.free_input_propagation", "false"},
        {"theory.bv.eager", "true"},
    };
    auto read = []() {
        auto raw = EnvironmentImpl::zentrov_option_pairs();
        // The list ends with a null name. This is an EXPECT because a fatal assertion cannot be
        // used in a lambda that returns a value.
        EXPECT_EQ(raw.back().first, nullptr);
        Pairs pairs;
        // Stops before the terminator, since a std::string must not be built from a null pointer.
        for (size_t i = 0; i + 1 < raw.size(); ++i) {
            pairs.emplace_back(raw[i].first, raw[i].second);
        }
        return pairs;
    };
    unsetenv("ZENT_BV_INTERPOLATION");
    EXPECT_EQ(read(), base);
    setenv("ZENT_BV_INTERPOLATION", "2", 1);
    Pairs with_mode = base;
    // The mode pair appears only when the variable is set, after the fixed pairs.
    with_mode.emplace_back("theory.bv.interpolation_mode", "2");
    EXPECT_EQ(read(), with_mode);
    // An unset variable and an empty one are different states, so the restore follows the pointer
    // and not the text.
    if (saved != nullptr) {
        setenv("ZENT_BV_INTERPOLATION", saved_text.c_str(), 1);
    } else {
        unsetenv("ZENT_BV_INTERPOLATION");
    }
}

TEST_F(EnvironmentTest, DeclarationsAndLookups) {
    std::unique_ptr<Type> boolean(Type::new_boolean_type(*api));
    std::unique_ptr<Type> integer(Type::new_integer_type(*api));
    delete api->declare_variable("v", *boolean);
    // The first declaration wins: asking again with another type returns the Boolean v and raises
    // no error.
    std::unique_ptr<Declaration> again(api->declare_variable("v", *integer));
    EXPECT_TRUE(again->type()->is_boolean());
    delete api->declare_input_variable("i", *integer);

    std::unique_ptr<Declaration> one(api->declaration("v"));
    std::unique_ptr<Declaration> two(api->declaration("v"));
    EXPECT_NE(one.get(), two.get());
    // Destroying one handle must affect neither the other handle nor the entry in the environment.
    one.reset();
    EXPECT_EQ(api->declarations_map().at("v")->name(), "v");
    EXPECT_EQ(api->declaration("missing"), nullptr);
    EXPECT_EQ(api->definition("missing"), nullptr);

    // Borrowed from two, which therefore has to stay alive while v is in use.
    const Expression* v = two->identifier_expression();
    std::unique_ptr<Declaration> by_expression(api->declaration(*v));
    ASSERT_NE(by_expression, nullptr);
    EXPECT_EQ(by_expression->name(), "v");
    EXPECT_TRUE(api->is_expression_variable(*v));
    std::unique_ptr<Type> type(api->expression_type(*v));
    EXPECT_TRUE(type->is_boolean());

    std::unique_ptr<Expression> body = handle(find(NOT, var("v")));
    std::unique_ptr<Definition> defined(api->declare_definition("nv", *body));
    std::unique_ptr<Expression> other = handle(var("v"));
    // As with variables, a repeated name keeps its first body: the result is !v and not v.
    std::unique_ptr<Definition> kept(api->declare_definition("nv", *other));
    EXPECT_TRUE(kept->expression()->equals(*body));
    EXPECT_FALSE(api->is_expression_variable(*defined->identifier_expression()));
    // Looks the definition up by its body instead of its name.
    std::unique_ptr<Definition> found(api->definition(*body));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name(), "nv");
    // A BDD of the same formula is another expression.
    std::unique_ptr<Expression> bdd(static_cast<brannoc::ScalarExpression&>(*body).to_bdd(*api));
    ASSERT_NE(bdd, nullptr);
    EXPECT_EQ(api->definition(*bdd), nullptr);
    // The refused second definition of nv added no entry.
    EXPECT_EQ(api->definitions_map().size(), 1u);
}

TEST_F(EnvironmentTest, Constants) {
    node_ptr red = api->declare_constant("red");
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(SymbTable_is_symbol_constant(api->brannoc_symbol_table(), red));
    EXPECT_EQ(api->declare_constant("red"), red);
    // A new constant is a new symbol: the next encoder request opens a layer.
    api->bdd_encoder();
    EXPECT_EQ(api->current_layer_name(), "brannocapi_layer_2");
    // The first request leaves layer 1 in any case, so it is this constant that shows a constant
    // counts as a new symbol.
    api->declare_constant("green");
    api->bdd_encoder();
    EXPECT_EQ(api->current_layer_name(), "brannocapi_layer_3");
}

// The API owns the trees it parses: the parser's global result, which the flattener reads as the
// module list at start-up, keeps its value through accepted, refused and aborted parses.
TEST_F(EnvironmentTest, ParsesLeaveTheParserResultAlone) {
    // The parser result is global. A destructor resets it even when a fatal assertion leaves the
    // test early.
    struct Restore {
        ~Restore() { parsed_tree = nullptr; }
    } restore;
    // A non-null tree at a known address, so that any overwriting shows up as a changed pointer.
    node_ptr modules = find(CONS, find(ATOM, (node_ptr)UStringMgr_find_string(strings, "m")));
    parsed_tree = modules;

    declare_boolean("p");
    EXPECT_EQ(parsed_tree, modules);
    EXPECT_NE(api->declare_constant("red"), nullptr);
    EXPECT_EQ(parsed_tree, modules);
    node_ptr tree = nullptr;
    ASSERT_EQ(api->read_simple_expression_from_string("p & !p", &tree), 0);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(parsed_tree, modules);
    // An accepted parse hands its tree to the caller, who must free it.
    brannoc_internal::free_parse_tree(nodes, tree);

    // Two names without an operator are no expression. Outside batch mode the refusal comes back
    // as a non-zero code; in batch mode, set again below, it is thrown.
    unset_batch(opts);
    EXPECT_NE(api->read_simple_expression_from_string("p p", &tree), 0);
    EXPECT_EQ(parsed_tree, modules);
    set_batch(opts);
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    bool thrown = false;
    ErrorMgr_new_long_jmp(errors);
    try {
        api->read_simple_expression_from_string("p p", &tree);
        // Reached only when nothing was thrown; in that case the handler is still registered and
        // must be taken off.
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(parsed_tree, modules);
}

} // namespace
