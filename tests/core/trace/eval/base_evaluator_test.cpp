// The base evaluator: values from the context, NEXT keys, failures and their caching, case
// branches, set membership and function applications.

#include "tests/core/trace/trace_env.h"

#include "core/trace/eval/BaseEvaluator.h"

#include <string>

namespace {

// Tests share one evaluator and one hash of values; a test changes the values through context(),
// then evaluates expressions against them.
class BaseEvaluatorTest : public TraceEnv {
protected:
    void SetUp() override {
        TraceEnv::SetUp();
        // With x = 2 and b = TRUE, the body of applied has to evaluate to the flattened body of
        // constant, which gives the application test its expected tree.
        ASSERT_NO_FATAL_FAILURE(load_model("MODULE main\n"
                                           "VAR x : 0..3; y : 0..3; b : boolean;\n"
                                           "FUN f : integer * boolean -> integer;\n"
                                           "DEFINE\n"
                                           "  applied := f(x, b);\n"
                                           "  constant := f(2, TRUE);\n"));
        evaluator = BaseEvaluator_create();
        values = new_assoc();
        BaseEvaluator_set_context(evaluator, st, values);
    }
    void TearDown() override {
        // Teardown runs in reverse order of SetUp: the evaluator goes before the hash it was
        // given, and both go before the base environment.
        BaseEvaluator_destroy(evaluator);
        free_assoc(values);
        TraceEnv::TearDown();
    }

public:
    node_ptr evaluate(const std::string& body) {
        return BaseEvaluator_evaluate(evaluator, Compile_FlattenSexp(st, parse(body), nullptr));
    }
    std::string failure_text(node_ptr value) {
        // EXPECT does not leave the function, so the type is tested again before the message is
        // read; a value that is no failure yields an empty text.
        EXPECT_EQ(FAILURE, node_get_type(value));
        return node_get_type(value) == FAILURE ? ErrorMgr_failure_get_msg(errors, value) : "";
    }
    // A new context over the values.
    void context(std::initializer_list<std::pair<node_ptr, node_ptr>> pairs) {
        clear_assoc(values);
        for (const auto& pair : pairs) {
            insert_assoc(values, pair.first, pair.second);
        }
        // Setting the context again matters even though the hash is the same object: the evaluator
        // caches results, and a sum that was 3 under the old values must be computed afresh under
        // the new ones.
        BaseEvaluator_set_context(evaluator, st, values);
    }

    bool same_tree(node_ptr a, node_ptr b) {
        // Leaves and atoms have no child nodes to descend into, so they are compared by address,
        // and null equals only null. Other nodes are compared by type and children, so two
        // separately built trees can match.
        if (a == nullptr || b == nullptr || node_is_leaf(a) || node_get_type(a) == ATOM) {
            return a == b;
        }
        return node_get_type(a) == node_get_type(b) && same_tree(car(a), car(b)) &&
               same_tree(cdr(a), cdr(b));
    }

    BaseEvaluator_ptr evaluator = nullptr;
    hash_ptr values = nullptr;
};

TEST_F(BaseEvaluatorTest, NextOperandsAreLookedUpUnderNext) {
    node_ptr x = qname("x");
    node_ptr y = qname("y");
    // Current x is left out on purpose: 1 + 2 = 3 can come out only if the operand is looked up as
    // next(x).
    context({{find(NEXT, x), num(1)}, {y, num(2)}});
    EXPECT_EQ(num(3), evaluate("next(x) + y"));
    context({{x, num(1)}, {y, num(2)}});
    node_ptr missing = evaluate("next(x) + y");
    EXPECT_EQ("Uknown symbol: 'next(x)'", failure_text(missing));
    // The failure comes back from the cache, as the same node.
    EXPECT_EQ(missing, evaluate("next(x)"));
    // This name is not declared in the model, so it goes straight to the evaluator, without
    // flattening.
    EXPECT_EQ("Uknown symbol: 'zz'", failure_text(BaseEvaluator_evaluate(evaluator, qname("zz"))));
    // Constants and leaves are their own values.
    EXPECT_EQ(yes(), evaluate("TRUE"));
    EXPECT_EQ(num(5), evaluate("5"));
    EXPECT_EQ(nullptr, BaseEvaluator_evaluate(evaluator, nullptr));
}

TEST_F(BaseEvaluatorTest, CasesEvaluateTheirBranchesInOrder) {
    context({{qname("x"), num(1)}, {qname("b"), no()}});
    // b is FALSE, so its branch is skipped, and x = 1 selects 2. In the next line neither
    // condition holds and the TRUE branch gives 3.
    EXPECT_EQ(num(2), evaluate("case b : 0; x = 1 : 2; TRUE : 3; esac"));
    EXPECT_EQ(num(3), evaluate("case b : 0; x = 0 : 2; TRUE : 3; esac"));
    EXPECT_EQ(num(0), evaluate("(x = 1 ? 0 : 1)"));
    // A condition that cannot be computed gives its failure.
    EXPECT_EQ("Uknown symbol: 'y'", failure_text(evaluate("case y = 1 : 0; TRUE : 3; esac")));
    EXPECT_EQ(yes(), evaluate("x in {0, 1, 3}"));
    EXPECT_EQ(no(), evaluate("x in {0, 2}"));
}

// The arguments keep their order: the value is the application the flattener builds.
TEST_F(BaseEvaluatorTest, FunctionApplicationsKeepTheirArgumentOrder) {
    context({{qname("x"), num(2)}, {qname("b"), yes()}});
    node_ptr value =
        BaseEvaluator_evaluate(evaluator, SymbTable_get_define_flatten_body(st, qname("applied")));
    EXPECT_TRUE(same_tree(SymbTable_get_define_flatten_body(st, qname("constant")), value))
        << text(value);
    // A failing argument does not stop the application.
    context({{qname("b"), yes()}});
    value =
        BaseEvaluator_evaluate(evaluator, SymbTable_get_define_flatten_body(st, qname("applied")));
    EXPECT_EQ(NFUNCTION, node_get_type(value));
    // The argument list is stored last argument first: b is at its head, and the failure for the
    // missing x comes after it.
    EXPECT_EQ(yes(), car(cdr(value)));
    EXPECT_EQ(FAILURE, node_get_type(car(cdr(cdr(value)))));
}

TEST_F(BaseEvaluatorTest, UnsupportedOperatorsAreInternalErrors) {
    context({});
    std::string error =
        error_of([&] { BaseEvaluator_evaluate(evaluator, find(SPEC, qname("x"), nullptr)); });
    EXPECT_NE(std::string::npos, error.find("Unsupported node type (" + std::to_string(SPEC) + ")"))
        << error;
}

} // namespace
