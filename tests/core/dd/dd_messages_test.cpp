// Every report of the manager wrapper, made by package calls that run out of nodes: the
// manager's node limit is lowered to nothing and its free nodes are used up before the call.

#include "tests/core/dd/dd_env.h"

#include "core/wff/const_ops.h"
#include "quarl/quarl_int.h"
#include "tests/support/captured_file.h"

#include <climits>

namespace {

// A fresh manager with projections x0 to x5 and the ADD variables of 0 to 3.
struct Row {
    // One manager per case, created in the test's loop and destroyed at its end, so nodes made for
    // one message cannot satisfy the call of another.
    DDMgr_ptr dd;
    ExprMgr_ptr exprs;
    DdNode* x[6];
    DdNode* a[4];
    // Diagrams made by a case's prepare step, each with a reference that the test's loop drops.
    // BDDs and ADDs are mixed here.
    std::vector<DdNode*> held;

    // Calls find their operand as held.back(), so a prepare step that holds several diagrams must
    // hold the operand last.
    DdNode* hold(DdNode* node) {
        held.push_back(node);
        return node;
    }
    // Builds the conjunction or disjunction from the first listed variable on, and every partial
    // result is made as a node on the way. {3, 2, 1, 0} goes through x3, then x2 and x3, then x1
    // and x2 and x3; {0, 1, 2, 3} would go through x0 and x1 and x2 instead. An empty list gives
    // the constant itself, which needs no new node, so it also works under Starved.
    DdNode* bdd_of(std::initializer_list<int> vars, bool conjunction) {
        DdNode* result = conjunction ? bdd_true(dd) : bdd_false(dd);
        for (int i : vars) {
            if (conjunction) {
                bdd_and_accumulate(dd, &result, x[i]);
            } else {
                bdd_or_accumulate(dd, &result, x[i]);
            }
        }
        return hold(result);
    }
    DdNode* all(std::initializer_list<int> vars) { return bdd_of(vars, true); }
    DdNode* any(std::initializer_list<int> vars) { return bdd_of(vars, false); }
    // permutation swapping 0 with 2 and 1 with 3.
    std::vector<int> swap_permutation() {
        // The array needs an entry for each variable of the manager, hence the size is read at the
        // call. Callers pass data() of the returned temporary, which lives until the end of the
        // calling expression.
        std::vector<int> permutation((size_t)dd_get_size(dd));
        for (size_t i = 0; i < permutation.size(); ++i) {
            permutation[i] = (int)i;
        }
        // Needs at least four variables; a row has six. The result for them is {2, 3, 0, 1, 4, 5}.
        std::swap(permutation[0], permutation[2]);
        std::swap(permutation[1], permutation[3]);
        return permutation;
    }
};

// No node can be made while alive: the node limit is 0 and the free nodes are held as leaves.
class Starved {
public:
    // Lowers the limit and then takes leaves until the package returns null, which is the loop's
    // one exit. The values must differ, because a repeated number would be found as an existing
    // leaf and use up nothing.
    Starved(Row& row) : manager_(DDMgr_get_dd_manager(row.dd)) {
        saved_limit_ = Quarl_ReadMaxLive(manager_);
        Quarl_SetMaxLive(manager_, 0);
        for (int value = 100000;; ++value) {
            DdNode* leaf = Quarl_addConst(manager_, ExprMgr_number(row.exprs, value));
            if (leaf == nullptr) {
                break;
            }
            // Without the reference a leaf would be dead at once and its node could be collected
            // and used again, so the supply would not run out.
            Quarl_Ref(leaf);
            hoard_.push_back(leaf);
        }
    }
    // Gives the nodes back when the scope ends, before the test frees the row. Leaves still
    // referenced at that point would be counted by dd_checkzeroref at the end of the case.
    ~Starved() {
        Quarl_SetMaxLive(manager_, saved_limit_);
        for (DdNode* leaf : hoard_) {
            Quarl_RecursiveDeref(manager_, leaf);
        }
    }

private:
    // Belongs to the row, which has to outlive this object.
    DecisionDiagramManager* manager_;
    // The limit found at construction, put back by the destructor.
    unsigned int saved_limit_;
    std::vector<DdNode*> hoard_;
};

// One expected report: prepare runs while nodes can still be made, call runs under Starved and is
// the step that must raise.
struct MessageCase {
    const char* message;
    std::function<void(Row&)> prepare;
    std::function<void(Row&)> call;
};

// Prepare step for calls that need no more than the row's own variables.
void nothing(Row&) {}

class DdMessagesTest : public DdEnv {};

// The operands are chosen so that the result is not yet in the manager. A result that existed
// already could be returned without a new node, and the call would succeed in spite of the limit.
TEST_F(DdMessagesTest, EveryFailureIsReportedWithItsMessage) {
    // Where a wrapper makes several package calls, a later failure is reached by preparing the
    // earlier result. add_iff stops at xor(a,b) with nothing prepared; once the xor of a[0] and
    // a[2] is held, that step finds it and the failure moves on to the result.
    std::vector<MessageCase> cases = {
        {"bdd_free: dd_node = NULL", nothing, [](Row& r) { bdd_free(r.dd, nullptr); }},
        {"bdd_not: result == NULL", nothing, [](Row& r) { bdd_not(r.dd, nullptr); }},
        {"bdd_and: result = NULL", nothing, [](Row& r) { bdd_and(r.dd, r.x[0], r.x[2]); }},
        {"bdd_or: result = NULL", nothing, [](Row& r) { bdd_or(r.dd, r.x[0], r.x[2]); }},
        {"bdd_xor: result = NULL", nothing, [](Row& r) { bdd_xor(r.dd, r.x[0], r.x[2]); }},
        {"bdd_iff: bdd_xor(a,b) = NULL", nothing, [](Row& r) { bdd_iff(r.dd, r.x[0], r.x[2]); }},
        {"bdd_imply: not(a) = NULL", nothing, [](Row& r) { bdd_imply(r.dd, nullptr, r.x[2]); }},
        {"bdd_imply: result = NULL", nothing, [](Row& r) { bdd_imply(r.dd, r.x[0], r.x[2]); }},
        {"bdd_ite: result = NULL", nothing, [](Row& r) { bdd_ite(r.dd, r.x[0], r.x[2], r.x[4]); }},
        {"bdd_and_accumulate: result = NULL", [](Row& r) { r.hold(bdd_dup(r.x[0])); },
         [](Row& r) { bdd_and_accumulate(r.dd, &r.held.back(), r.x[2]); }},
        {"bdd_or_accumulate: result = NULL", [](Row& r) { r.hold(bdd_dup(r.x[0])); },
         [](Row& r) { bdd_or_accumulate(r.dd, &r.held.back(), r.x[2]); }},
        {"bdd_forsome: result = NULL",
         [](Row& r) {
             // Quantifying x3 away leaves x0 and x1 and x2. The list starts at x3 so that this
             // cube is not made as a partial result.
             r.all({3, 2, 1, 0});
         },
         [](Row& r) { bdd_forsome(r.dd, r.held.back(), r.x[3]); }},
        {"bdd_forall: result = NULL",
         [](Row& r) {
             // The dual of the case above: the answer is x0 or x1 or x2, which building from x3
             // upwards avoids making.
             r.any({3, 2, 1, 0});
         },
         [](Row& r) { bdd_forall(r.dd, r.held.back(), r.x[3]); }},
        {"bdd_and_abstract: result = NULL", nothing,
         [](Row& r) { bdd_and_abstract(r.dd, r.x[0], r.x[2], r.x[5]); }},
        {"bdd_permute: result = NULL",
         [](Row& r) {
             // Under the swap x0 and x1 becomes x2 and x3, a cube not made before.
             r.all({0, 1});
         },
         [](Row& r) { bdd_permute(r.dd, r.held.back(), r.swap_permutation().data()); }},
        {"bdd_swap_variables: result == NULL",
         [](Row& r) {
             r.all({0, 1});
         },
         [](Row& r) {
             // The pairs are matched by position, x0 with x2 and x1 with x3, so the expected cube
             // is again x2 and x3.
             DdNode* xs[2] = {r.x[0], r.x[1]};
             DdNode* ys[2] = {r.x[2], r.x[3]};
             bdd_swap_variables(r.dd, r.held.back(), xs, ys, 2);
         }},
        {"bdd_compose: result == NULL",
         [](Row& r) {
             // Putting x2 in place of variable 1 turns x0 and x1 into x0 and x2, which needs a new
             // node.
             r.all({0, 1});
         },
         [](Row& r) { bdd_compose(r.dd, r.held.back(), r.x[2], 1); }},
        {"bdd_simplify_assuming: result = NULL",
         [](Row& r) {
             // Assuming x1 leaves x0 and x2. Building in this order makes x0, then x0 and x1, then
             // the whole cube, and so does not make the answer.
             r.all({0, 1, 2});
         },
         [](Row& r) { bdd_simplify_assuming(r.dd, r.held.back(), r.x[1]); }},
        {"bdd_minimize: result = NULL",
         [](Row& r) {
             r.all({0, 1, 2});
         },
         [](Row& r) { bdd_minimize(r.dd, r.held.back(), r.x[1]); }},
        {"bdd_cofactor: result = NULL",
         [](Row& r) {
             r.all({0, 1, 2});
         },
         [](Row& r) { bdd_cofactor(r.dd, r.held.back(), r.x[1]); }},
        {"bdd_then: called on a constant bdd.", nothing, [](Row& r) { bdd_then(r.dd, r.all({})); }},
        {"bdd_else: called on a constant bdd.", nothing, [](Row& r) { bdd_else(r.dd, r.any({})); }},
        {"bdd_support: result = NULL",
         [](Row& r) {
             // The support is the cube x0 and x2, while preparation makes just the disjunction of
             // the two.
             r.any({0, 2});
         },
         [](Row& r) { bdd_support(r.dd, r.held.back()); }},
        {"bdd_new_var_with_index: result = NULL", nothing,
         [](Row& r) { bdd_new_var_with_index(r.dd, 9); }},
        {"bdd_pick_one_minterm: result = NULL",
         [](Row& r) {
             r.any({0, 2});
         },
         [](Row& r) {
             // The third variable is not in the function, so a minterm over these three needs a
             // literal of x4 as well and cannot be an existing diagram of the row.
             DdNode* vars[3] = {r.x[0], r.x[2], r.x[4]};
             bdd_pick_one_minterm(r.dd, r.held.back(), vars, 3);
         }},
        {"bdd_pick_one_minterm_rand: result = NULL",
         [](Row& r) {
             r.any({0, 2});
         },
         [](Row& r) {
             DdNode* vars[3] = {r.x[0], r.x[2], r.x[4]};
             bdd_pick_one_minterm_rand(r.dd, r.held.back(), vars, 3);
         }},
        {"bdd_cube_diff: result = NULL",
         [](Row& r) {
             // Removing x1 from the cube leaves x0 and x2, not made on the way.
             r.all({0, 1, 2});
         },
         [](Row& r) { bdd_cube_diff(r.dd, r.held.back(), r.x[1]); }},
        {"bdd_cube_union: result = NULL", nothing,
         [](Row& r) { bdd_cube_union(r.dd, r.x[0], r.x[2]); }},
        {"bdd_cube_intersection: result = NULL",
         [](Row& r) {
             // The literals common to the two cubes are x0 and x3. Both lists end with 0, so x0 is
             // added last and the cube x0 and x3 does not appear as a partial result.
             r.all({3, 1, 0});
             r.all({5, 3, 0});
         },
         [](Row& r) { bdd_cube_intersection(r.dd, r.held[0], r.held[1]); }},
        {"bdd_make_prime: result = NULL",
         [](Row& r) {
             // The cube to be enlarged, held[0]. It implies the function below, and x3 can be
             // dropped from it, since x0 and x1 already make the function true.
             r.all({0, 1, 3});
             DdNode* x01 = r.all({0, 1});
             // The function (x0 and x1) or x2. It is held last, because the call takes the cube
             // from held[0] and the function from held.back().
             r.hold(bdd_or(r.dd, x01, r.x[2]));
         },
         [](Row& r) { bdd_make_prime(r.dd, r.held[0], r.held.back()); }},
        {"bdd_largest_cube: result = NULL",
         [](Row& r) {
             // (x0 and x1) or (x2 and x3 and x4), without making the cube x0 and x1.
             DdNode* large = r.all({4, 3, 2});
             // What remains of the function when x0 is true: x1, or the cube of three.
             DdNode* then_part = r.hold(bdd_or(r.dd, r.x[1], large));
             // Choosing on x0 joins the halves without conjoining x0 and x1. That cube is the
             // answer, with two literals against the three of the other.
             r.hold(bdd_ite(r.dd, r.x[0], then_part, large));
         },
         [](Row& r) {
             // Receives the cube's length; the call is expected to raise, so it is not read.
             int length;
             bdd_largest_cube(r.dd, r.held.back(), &length);
         }},
        {"bdd_compute_essentials: result = NULL",
         [](Row& r) {
             // x0 and x3 and (x1 or x2), without making the cube x0 and x3.
             DdNode* either = r.any({2, 1});
             DdNode* inner = r.hold(bdd_and(r.dd, either, r.x[3]));
             // x0 comes in last, over a diagram that already contains the disjunction; conjoining
             // it with x3 first would make the answer.
             r.hold(bdd_and(r.dd, r.x[0], inner));
         },
         [](Row& r) { bdd_compute_essentials(r.dd, r.held.back()); }},
        {"Could not make node regular, while getting ref-count.", nothing,
         [](Row& r) { bdd_ref_count(r.dd, nullptr); }},

        {"add_free: dd_node = NULL", nothing, [](Row& r) { add_free(r.dd, nullptr); }},
        {"add_leaf: result = NULL", nothing,
         [](Row& r) { add_leaf(r.dd, ExprMgr_number(r.exprs, 4242)); }},
        {"add_get_leaf: not a leaf!", nothing, [](Row& r) { add_get_leaf(r.dd, r.a[0]); }},
        {"add_build: result = NULL", nothing, [](Row& r) { add_build(r.dd, 0, r.a[2], r.a[3]); }},
        {"bdd_build: result = NULL", nothing, [](Row& r) { bdd_build(r.dd, 0, r.x[2], r.x[4]); }},
        {"Unable to allocate a new BDD variable, max. number exceeded (2147483646)", nothing,
         [](Row& r) { add_new_var_with_index(r.dd, INT_MAX - 1); }},
        {"add_new_var_with_index: result = NULL", nothing,
         [](Row& r) { add_new_var_with_index(r.dd, 9); }},
        {"add_new_var_at_level: result = NULL", nothing,
         [](Row& r) { add_new_var_at_level(r.dd, 2); }},
        {"add_to_bdd: result = NULL", [](Row& r) { r.hold(add_and(r.dd, r.a[0], r.a[2])); },
         [](Row& r) { add_to_bdd(r.dd, r.held.back()); }},
        {"bdd_to_add: result = NULL", nothing, [](Row& r) { bdd_to_add(r.dd, r.x[4]); }},
        {"bdd_to_01_add: result = NULL", nothing, [](Row& r) { bdd_to_01_add(r.dd, r.x[0]); }},
        {"add_and: result = NULL", nothing, [](Row& r) { add_and(r.dd, r.a[0], r.a[2]); }},
        {"add_or: result = NULL", nothing, [](Row& r) { add_or(r.dd, r.a[0], r.a[2]); }},
        {"add_xor: result = NULL", nothing, [](Row& r) { add_xor(r.dd, r.a[0], r.a[2]); }},
        {"add_not: result = NULL", nothing, [](Row& r) { add_not(r.dd, r.a[0]); }},
        {"add_xnor: not(b) = NULL", nothing, [](Row& r) { add_xnor(r.dd, r.a[0], r.a[2]); }},
        {"add_xnor: result = NULL", [](Row& r) { r.hold(add_not(r.dd, r.a[2])); },
         [](Row& r) { add_xnor(r.dd, r.a[0], r.a[2]); }},
        {"add_implies: not(a) = NULL", nothing, [](Row& r) { add_implies(r.dd, r.a[0], r.a[2]); }},
        {"add_implies: result = NULL", [](Row& r) { r.hold(add_not(r.dd, r.a[0])); },
         [](Row& r) { add_implies(r.dd, r.a[0], r.a[2]); }},
        {"add_iff: xor(a,b) = NULL", nothing, [](Row& r) { add_iff(r.dd, r.a[0], r.a[2]); }},
        {"add_iff: result = NULL", [](Row& r) { r.hold(add_xor(r.dd, r.a[0], r.a[2])); },
         [](Row& r) { add_iff(r.dd, r.a[0], r.a[2]); }},
        {"add_and_accumulate: result = NULL", [](Row& r) { r.hold(add_dup(r.a[0])); },
         [](Row& r) { add_and_accumulate(r.dd, &r.held.back(), r.a[2]); }},
        {"add_or_accumulate: result = NULL", [](Row& r) { r.hold(add_dup(r.a[0])); },
         [](Row& r) { add_or_accumulate(r.dd, &r.held.back(), r.a[2]); }},
        {"add_apply: result = NULL",
         [](Row& r) {
             // With these two functions of x0 and x2 the sum takes the values 0, 1 and 2, so the
             // result needs nodes that neither operand has.
             r.hold(bdd_to_01_add(r.dd, r.x[0]));
             r.hold(bdd_to_01_add(r.dd, r.x[2]));
         },
         [](Row& r) { add_apply(r.dd, node_plus, r.held[0], r.held[1]); }},
        {"add_monadic_apply: result = NULL", [](Row& r) { r.hold(bdd_to_01_add(r.dd, r.x[0])); },
         [](Row& r) { add_monadic_apply(r.dd, node_unary_minus, r.held[0]); }},
        {"add_exist_abstract: cube = NULL",
         [](Row& r) {
             // The call abstracts x5, and the row has ADD variables for 0 to 3 only, so turning
             // the cube into an ADD is the step that fails.
             r.hold(bdd_to_01_add(r.dd, r.any({0, 2})));
         },
         [](Row& r) { add_exist_abstract(r.dd, r.held.back(), r.x[5]); }},
        {"add_exist_abstract: result = NULL",
         [](Row& r) {
             // The same function, but x0 has its ADD variable in the row: the cube is available
             // and the failure comes from the abstraction itself.
             r.hold(bdd_to_01_add(r.dd, r.any({0, 2})));
         },
         [](Row& r) { add_exist_abstract(r.dd, r.held.back(), r.x[0]); }},
        {"add_ifthenelse: result = NULL", nothing,
         [](Row& r) { add_ifthenelse(r.dd, r.a[0], r.a[2], r.a[3]); }},
        {"add_if_then: result = NULL", nothing, [](Row& r) { add_if_then(r.dd, r.a[0], r.a[2]); }},
        {"add_cube_diff: result = NULL",
         [](Row& r) {
             // Converted from the BDD in one step, so the ADDs of x0 and x1 or of x0 and x2 are
             // not made.
             r.hold(bdd_to_add(r.dd, r.all({0, 1, 2})));
         },
         [](Row& r) { add_cube_diff(r.dd, r.held.back(), r.a[1]); }},
        {"add_permute: result = NULL", [](Row& r) { r.hold(add_and(r.dd, r.a[0], r.a[1])); },
         [](Row& r) { add_permute(r.dd, r.held.back(), r.swap_permutation().data()); }},
        {"add_support: tmp_1 = NULL", [](Row& r) { r.hold(add_or(r.dd, r.a[0], r.a[2])); },
         [](Row& r) { add_support(r.dd, r.held.back()); }},
        {"add_support: result = NULL",
         [](Row& r) {
             // Makes the cube x0 and x2 as a BDD beforehand, so the first step of add_support
             // finds it. The previous case lacks this cube and stops at tmp_1.
             r.all({0, 2});
             r.hold(add_or(r.dd, r.a[0], r.a[2]));
         },
         [](Row& r) { add_support(r.dd, r.held.back()); }},
        {"add_simplify_assuming: result = NULL",
         [](Row& r) {
             r.hold(bdd_to_add(r.dd, r.all({0, 1, 2})));
         },
         [](Row& r) { add_simplify_assuming(r.dd, r.held.back(), r.a[1]); }},

        {"dd_get_index_at_level: level 100 out of bound.", nothing,
         [](Row& r) { dd_get_index_at_level(r.dd, 100); }},
        {"dd_new_var_block: group = NULL", [](Row& r) { dd_new_var_block(r.dd, 0, 3); },
         [](Row& r) { dd_new_var_block(r.dd, 2, 3); }},
        // A reordering refused by its pre-reordering hook.
        {"dd_reorder: reordering of ADD/BDD fails.",
         [](Row& r) {
             // The zero return value is the refusal.
             DdHookFn refuse = [](DecisionDiagramManager*, const char*, void*) { return 0; };
             // Installed in this case's own manager and gone with it, so it affects no other case.
             Quarl_AddHook(DDMgr_get_dd_manager(r.dd), refuse, HOOK_PRE_REORDERING);
         },
         [](Row& r) { dd_reorder(r.dd, REORDER_ANNEALING, 0); }},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.message);
        Row row;
        row.dd = DDMgr_create(env);
        row.exprs = exprs;
        // The package's own diagnostics stay out of the test's output.
        test_support::CapturedFile package_errors;
        // The file is destroyed at the end of the iteration, after DDMgr_destroy, so the manager
        // does not outlive its error stream.
        Quarl_SetStderr(DDMgr_get_dd_manager(row.dd), package_errors.get());
        for (int i = 0; i < 6; ++i) {
            row.x[i] = bdd_new_var_with_index(row.dd, i);
        }
        // These share their indices with x0 to x3; the cases on x[4], x[5] and index 9 rely on
        // there being no ADD variable beyond 3.
        for (int i = 0; i < 4; ++i) {
            row.a[i] = add_new_var_with_index(row.dd, i);
        }
        // Must come before Starved, since it makes nodes itself.
        c.prepare(row);
        std::string report;
        {
            // The inner scope ends the shortage before the comparison and the clean-up.
            Starved starved(row);
            report = raised([&] { c.call(row); });
        }
        // The whole text is compared, so a second report would fail the case, and so would a call
        // that returns, whose text starts with "(returned) ".
        EXPECT_EQ(report, "\nfile stdin: " + std::string(c.message) + "\n");
        // After a failed accumulate the held entry must still be the old operand with its
        // reference, because it is freed here like the others.
        for (DdNode* node : row.held) {
            bdd_free(row.dd, node);
        }
        for (DdNode* node : row.x) {
            bdd_free(row.dd, node);
        }
        for (DdNode* node : row.a) {
            add_free(row.dd, node);
        }
        // Counts nodes that are still referenced. Zero shows that the raising call dropped the
        // references to its own intermediate results.
        EXPECT_EQ(dd_checkzeroref(row.dd), 0);
        DDMgr_destroy(row.dd);
    }
}

} // namespace
