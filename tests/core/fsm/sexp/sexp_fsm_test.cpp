// Expression machines: per-variable parts, repeated conjuncts, copies and families, products,
// Boolean machines and their refusals, inlining and predicate normalisation.

#include "tests/core/fsm/fsm_env.h"

#include "core/compile/PredicateNormaliser.h"
#include "core/compile/compile_booleanize.h"
#include "core/opt/opt.h"

#include <functional>

namespace {

// Adds what tests of expression machines share: ownership of machines made by direct library
// calls, a hierarchy with another TRANS, and ways to look into conjunctions and lists. Many checks
// compare node pointers, which works because find gives the same node for the same type and
// children.
class SexpFsmTest : public FsmEnv {
public:
    SexpFsm_ptr own_fsm(SexpFsm_ptr fsm) {
        // For machines a test makes itself; one registered here must not be destroyed by the test
        // as well.
        owned.push_back([fsm] { SexpFsm_destroy(fsm); });
        return fsm;
    }
    // A machine straight from a copy of the hierarchy with TRANS replaced, the constraint index
    // computed anew.
    SexpFsm_ptr with_trans(node_ptr trans, Set_t vars) {
        // Working on a copy leaves the loaded hierarchy with its own TRANS, so a test can still
        // read it or build other machines from it.
        FlatHierarchy_ptr copy = FlatHierarchy_copy(hierarchy);
        FlatHierarchy_set_trans(copy, trans);
        FlatHierarchy_calculate_vars_constrains(copy);
        SexpFsm_ptr fsm = SexpFsm_create(copy, vars);
        // The machine does not need the copy once it is made, so the copy can go here.
        FlatHierarchy_destroy(copy);
        return own_fsm(fsm);
    }
    // How often the node occurs among the conjuncts of the expression.
    int occurrences(node_ptr expr, const std::function<bool(node_ptr)>& is_it) {
        if (expr == nullptr) {
            return 0;
        }
        // Leaves are counted once per path and not once per node: AND(c, AND(null, c)) gives 2
        // although c is a single node. This is what lets the tests see repeated conjuncts.
        if (node_get_type(expr) == AND) {
            return occurrences(car(expr), is_it) + occurrences(cdr(expr), is_it);
        }
        return is_it(expr) ? 1 : 0;
    }
    node_ptr yes() { return ExprMgr_true(exprs); }
    // The flattener's constraints are chains AND(null, conjunct).
    node_ptr sole_conjunct(node_ptr expr) {
        // Peels only wrappers with an empty left half: AND(null, c) gives c. An AND with two real
        // halves ends the loop and is returned whole.
        while (expr != nullptr && node_get_type(expr) == AND && car(expr) == nullptr) {
            expr = cdr(expr);
        }
        return expr;
    }
    std::vector<node_ptr> elements(NodeList_ptr list) {
        // Copies the elements in list order and leaves the list itself alone; whether it has to be
        // destroyed is up to the caller.
        std::vector<node_ptr> result;
        for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            result.push_back(NodeList_get_elem_at(list, it));
        }
        return result;
    }
    // The error the action raises through the error manager, or "no error".
    std::string refusal(const std::function<void()>& action) { return error_of(action); }
};

TEST_F(SexpFsmTest, AConjunctSharedWithAVariableOccursOnce) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR x : boolean; y : boolean;\n"
                                 "TRANS next(x) = y\n"));
    node_ptr x = qname("x");
    node_ptr y = qname("y");
    // The bare conjunct, without its AND(null, c) wrapper, becomes the new TRANS, so the parts can
    // be compared with it by pointer. It mentions both x and y and so concerns both variables.
    node_ptr c = sole_conjunct(FlatHierarchy_get_trans(hierarchy));
    SexpFsm_ptr fsm = with_trans(c, FlatHierarchy_get_vars(hierarchy));
    EXPECT_EQ(1, occurrences(SexpFsm_get_trans(fsm), [&](node_ptr n) { return n == c; }));
    EXPECT_EQ(c, SexpFsm_get_var_trans(fsm, x));
    // Already met in a TRANS part: dropped from y's.
    EXPECT_EQ(yes(), SexpFsm_get_var_trans(fsm, y));
    // A variable without constraints of a kind has the part TRUE, not null.
    EXPECT_EQ(yes(), SexpFsm_get_var_init(fsm, x));
    EXPECT_EQ(yes(), SexpFsm_get_var_invar(fsm, y));
}

TEST_F(SexpFsmTest, AnAssignmentAlsoInTransOccursTwice) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR x : boolean; y : boolean;\n"
                                 "ASSIGN next(x) := y; init(x) := FALSE;\n"));
    node_ptr x = qname("x");
    // The same equation now comes from two sources: the hierarchy's assignment to next(x) and the
    // TRANS set here.
    node_ptr equation = find(EQDEF, find(NEXT, x), qname("y"));
    SexpFsm_ptr fsm = with_trans(equation, FlatHierarchy_get_vars(hierarchy));
    // The comparison goes by type and children, since a test by pointer would miss an equation
    // that is a separate node.
    auto is_equation = [&](node_ptr n) {
        return node_get_type(n) == EQDEF && car(n) == car(equation) && cdr(n) == cdr(equation);
    };
    EXPECT_EQ(2, occurrences(SexpFsm_get_trans(fsm), is_equation));
    // The variable's own equation is a fresh node; init's is shared.
    node_ptr own = SexpFsm_get_var_trans(fsm, x);
    // Both occurrences sit in x's own part: the one from the assignment and the one from TRANS.
    EXPECT_EQ(2, occurrences(own, is_equation));
    node_ptr init = SexpFsm_get_var_init(fsm, x);
    EXPECT_EQ(find(EQDEF, find(SMALLINIT, x), ExprMgr_false(exprs)), init);
}

TEST_F(SexpFsmTest, AMachineWithoutVariables) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR x : boolean; y : boolean;\n"
                                 "TRANS next(x) = y\n"));
    node_ptr c = sole_conjunct(FlatHierarchy_get_trans(hierarchy));
    // A null set stands for no variables. The constraint still mentions x and y, and TRANS keeps
    // it whole although no variable's part can contribute it.
    SexpFsm_ptr fsm = with_trans(c, nullptr);
    EXPECT_EQ(yes(), SexpFsm_get_init(fsm));
    EXPECT_EQ(yes(), SexpFsm_get_invar(fsm));
    EXPECT_EQ(c, SexpFsm_get_trans(fsm));
    EXPECT_EQ(0, Set_GiveCardinality(SexpFsm_get_vars(fsm)));
}

TEST_F(SexpFsmTest, ReadersListsAndUniversality) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR x : boolean; y : 0..2;\n"
                                 "DEFINE d := x & y = 1;\n"));
    SexpFsm_ptr fsm = scalar_fsm();
    EXPECT_FALSE(SexpFsm_is_boolean(fsm));
    EXPECT_EQ(st, SexpFsm_get_symb_table(fsm));
    // The model has no INIT, INVAR, TRANS or fairness, only declarations and a DEFINE.
    EXPECT_TRUE(SexpFsm_is_syntactically_universal(fsm));
    EXPECT_EQ(nullptr, SexpFsm_get_input(fsm));
    // Any variable, known or not, has the input part TRUE.
    EXPECT_EQ(yes(), SexpFsm_get_var_input(fsm, qname("x")));
    EXPECT_EQ(yes(), SexpFsm_get_var_input(fsm, qname("nowhere")));
    NodeList_ptr vars = SexpFsm_get_vars_list(fsm);
    EXPECT_EQ((std::vector<node_ptr>{qname("x"), qname("y")}), elements(vars));
    // This list is the caller's to destroy. The symbols list is not: asking again gives the same
    // pointer, so the machine holds on to it.
    NodeList_destroy(vars);
    NodeList_ptr symbols = SexpFsm_get_symbols_list(fsm);
    // The DEFINE follows the variables, so the symbols list is the variables list with d added.
    EXPECT_EQ((std::vector<node_ptr>{qname("x"), qname("y"), qname("d")}), elements(symbols));
    EXPECT_EQ(symbols, SexpFsm_get_symbols_list(fsm));
    // The entry point of the traces reaches the same list once the package started.
    EXPECT_EQ(symbols, EntryPoints_trace().SexpFsm_get_symbols_list(fsm));
}

TEST_F(SexpFsmTest, FairnessMakesAMachineNotUniversal) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR z : boolean; JUSTICE z\n"));
    // Same kind of model as above with one justice constraint added, which alone turns the answer
    // to false.
    EXPECT_FALSE(SexpFsm_is_syntactically_universal(scalar_fsm()));
}

TEST_F(SexpFsmTest, CopiesShareThePartsAndOutliveTheOriginal) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR x : boolean; y : boolean;\n"
                                 "ASSIGN init(x) := TRUE; next(x) := !y;\n"
                                 "INVAR x | y\n"));
    node_ptr x = qname("x");
    // Made through the builder and not scalar_fsm, because the test destroys it by hand below and
    // the fixture would destroy it a second time.
    SexpFsm_ptr original =
        FsmBuilder_create_scalar_sexp_fsm(builder, hierarchy, FlatHierarchy_get_vars(hierarchy));
    SexpFsm_ptr copy = own_fsm(SexpFsm_copy(original));
    node_ptr trans = SexpFsm_get_var_trans(original, x);
    // The expressions are shared nodes, while each machine has a hierarchy of its own; that is why
    // the copy can outlive the original.
    EXPECT_EQ(trans, SexpFsm_get_var_trans(copy, x));
    EXPECT_EQ(SexpFsm_get_init(original), SexpFsm_get_init(copy));
    EXPECT_NE(SexpFsm_get_hierarchy(original), SexpFsm_get_hierarchy(copy));
    SexpFsm_destroy(original);
    EXPECT_EQ(trans, SexpFsm_get_var_trans(copy, x));
    // y has no next assignment, and INVAR does not count towards its TRANS part.
    EXPECT_EQ(yes(), SexpFsm_get_var_trans(copy, qname("y")));
}

TEST_F(SexpFsmTest, TheProductWithACopyConjoinsEveryPartWithItself) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR x : boolean; y : 0..3;\n"
                                 "ASSIGN init(y) := 0; next(y) := (y + 1) mod 4;\n"
                                 "INIT x\nINVAR y != 2 | x\n"));
    SexpFsm_ptr fsm = scalar_fsm();
    SexpFsm_ptr copy = own_fsm(SexpFsm_copy(fsm));
    Set_t vars = SexpFsm_get_vars(fsm);
    std::map<node_ptr, std::vector<node_ptr>> before;
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        node_ptr v = Set_GetMember(vars, it);
        // The parts are recorded first, because the product changes the first machine in place.
        // Positions 0, 1 and 2 are init, invar and trans, in the same order as in after below.
        before[v] = {SexpFsm_get_var_init(fsm, v), SexpFsm_get_var_invar(fsm, v),
                     SexpFsm_get_var_trans(fsm, v)};
    }
    SexpFsm_apply_synchronous_product(fsm, copy);
    EXPECT_TRUE(Set_Equals(vars, SexpFsm_get_vars(copy)));
    // Both machines have the same two variables, and the product's set is their union: 2 and not
    // 4.
    EXPECT_EQ(2, Set_GiveCardinality(SexpFsm_get_vars(fsm)));
    for (const auto& entry : before) {
        node_ptr v = entry.first;
        std::vector<node_ptr> after = {SexpFsm_get_var_init(fsm, v), SexpFsm_get_var_invar(fsm, v),
                                       SexpFsm_get_var_trans(fsm, v)};
        for (size_t k = 0; k < 3; ++k) {
            // The expected part is built by the library's own conjunction, so the check holds
            // whether or not it simplifies a conjunction of equal halves.
            EXPECT_EQ(ExprMgr_and_nil(exprs, entry.second[k], entry.second[k]), after[k]);
        }
        // The copy keeps its own parts.
        EXPECT_EQ(entry.second[2], SexpFsm_get_var_trans(copy, v));
    }
}

TEST_F(SexpFsmTest, BooleanMachines) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR m : {a, b, c}; x : boolean;\n"
                                 "IVAR i : {u, v, w};\n"
                                 "ASSIGN init(m) := a; next(m) := case i = u : b; TRUE : m; esac;\n"
                                 "JUSTICE m = c\n"));
    SexpFsm_ptr scalar = scalar_fsm();
    SymbLayer_ptr det = SymbTable_create_layer(st, "det", SYMB_LAYER_POS_BOTTOM);
    // Calls the constructor directly with a layer made here, so that the scalar machine stays at
    // hand for comparison.
    BoolSexpFsm_ptr boolean = BoolSexpFsm_create_from_scalar_fsm(scalar, bdd_enc, det);
    owned.push_back([boolean] { BoolSexpFsm_destroy(boolean); });
    EXPECT_TRUE(SexpFsm_is_boolean(SEXP_FSM(boolean)));
    EXPECT_EQ(bool_enc, BoolSexpFsm_get_bool_enc(boolean));
    // The legal bit combinations are part of INVAR (states) and TRANS (inputs).
    node_ptr state_mask = BoolEnc_get_var_mask(bool_enc, qname("m"));
    node_ptr input_mask = BoolEnc_get_var_mask(bool_enc, qname("i"));
    EXPECT_EQ(yes(), SexpFsm_get_invar(scalar));
    // The scalar INVAR is TRUE, so nothing but the mask of m remains in the Boolean one.
    EXPECT_EQ(state_mask, SexpFsm_get_invar(SEXP_FSM(boolean)));
    // The mask of i is the left half of TRANS, conjoined with the translated relation.
    EXPECT_EQ(input_mask, car(SexpFsm_get_trans(SEXP_FSM(boolean))));
    EXPECT_EQ(Compile_expr2bexpr(bdd_enc, det, SexpFsm_get_justice(scalar)),
              SexpFsm_get_justice(SEXP_FSM(boolean)));
    // A Boolean machine is copied, not booleanised again.
    BoolSexpFsm_ptr again = BoolSexpFsm_create_from_scalar_fsm(SEXP_FSM(boolean), bdd_enc, det);
    owned.push_back([again] { BoolSexpFsm_destroy(again); });
    EXPECT_NE(boolean, again);
    // The same TRANS node means that no second mask was conjoined and nothing was translated
    // again.
    EXPECT_EQ(SexpFsm_get_trans(SEXP_FSM(boolean)), SexpFsm_get_trans(SEXP_FSM(again)));
    EXPECT_EQ(bool_enc, BoolSexpFsm_get_bool_enc(again));
}

TEST_F(SexpFsmTest, BooleanMachinesRefuseInfiniteVariablesAndFunctions) {
    // Each row pairs a model with a part of the message expected for it; the search below accepts
    // any text around that part.
    struct Row {
        const char* model;
        const char* message;
    } rows[] = {
        {"MODULE main VAR n : integer; x : boolean;\n",
         "Impossible to build a boolean FSM with infinite precision variables"},
        {"MODULE main VAR x : boolean; FUN f : boolean -> boolean;\n",
         "Impossible to build a boolean FSM with uninterpreted functions"},
    };
    for (const Row& row : rows) {
        // Encodings without committed layers suffice, since the refusal comes before any diagram
        // is read. For the same reason the missing layer in the call below does no harm.
        ASSERT_NO_FATAL_FAILURE(load_uncommitted(row.model));
        std::string reported = refusal([&] {
            FsmBuilder_create_boolean_sexp_fsm(builder, hierarchy,
                                               FlatHierarchy_get_vars(hierarchy), bdd_enc, nullptr);
        });
        EXPECT_NE(std::string::npos, reported.find(row.message)) << reported;
        // The next row loads another model into the same environment, so this one has to go first.
        reset();
    }
}

// A booleanisation that fails leaves the library's verbosity as it was.
TEST_F(SexpFsmTest, AFailedBooleanisationRestoresTheVerbosity) {
    // The shift amount is a constant the type checker does not see through.
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR w : unsigned word[4];\n"
                                 "DEFINE k := 0ud4_9;\n"
                                 "INVAR w = 0ud4_1 << k\n"));
    // A level other than 0 is needed: with 0, a level that was lowered and never put back could go
    // unnoticed.
    set_verbose_level(opts, 3);
    std::string reported;
    // The outer call captures what the library prints at this level, the inner one the error it
    // raises. The shift by 9 exceeds the width of 4 and fails during booleanisation.
    logged([&] { reported = refusal([&] { boolean_fsm(); }); });
    EXPECT_NE(std::string::npos, reported.find("Right operand of shift is out of range"))
        << reported;
    EXPECT_EQ(3, get_verbose_level(opts));
    set_verbose_level(opts, 0);
}

TEST_F(SexpFsmTest, SelfCheckWantsEveryVariableOfTheHierarchy) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main VAR x : boolean; y : boolean;\n"
                                 "TRANS next(x) = y\n"));
    SexpFsm_ptr whole = scalar_fsm();
    EXPECT_EQ("no error", refusal([&] { SexpFsm_self_check(whole); }));
    Set_t only_x = Set_MakeSingleton(qname("x"));
    // The machine gets only x, while the hierarchy it comes from also has y; this difference is
    // what the self-check reports.
    SexpFsm_ptr part = own_fsm(FsmBuilder_create_scalar_sexp_fsm(builder, hierarchy, only_x));
    // The set is released before the check runs, so the machine must not depend on the caller's
    // set.
    Set_ReleaseSet(only_x);
    std::string reported = refusal([&] { SexpFsm_self_check(part); });
    EXPECT_NE(std::string::npos, reported.find("SexpFsm failed self-check.")) << reported;
}

// Inlining and predicate normalisation rewrite the constraints, not the machine they describe.
TEST_F(SexpFsmTest, InliningAndNormalisationKeepTheMachine) {
    // INVAR y = x offers an equality to inline, and INIT compares a case with a number, which
    // gives the normaliser a predicate to rewrite. With b true the start is x = 2, with b false y
    // + 1 = 2 gives x = 1. One step leads from there to x = 3 with b false and x = 2 with b true.
    const char* model = "MODULE main VAR x : 0..3; y : 0..3; b : boolean;\n"
                        "INVAR y = x\n"
                        "INIT (case b : x; TRUE : y + 1; esac) = 2\n"
                        "TRANS next(x) = (x + 1) mod 4 & next(b) = !b\n";
    ASSERT_NO_FATAL_FAILURE(load(model));
    BddFsm_ptr plain = bdd_fsm(scalar_fsm());
    // The option is on only while this machine is made, so the normalised one below is compared
    // without inlining.
    set_symb_inlining(opts);
    BddFsm_ptr inlined = bdd_fsm(scalar_fsm());
    unset_symb_inlining(opts);
    PredicateNormaliser_ptr normaliser = PredicateNormaliser_create(st);
    SexpFsm_ptr source = scalar_fsm();
    SexpFsm_ptr normalised = own_fsm(SexpFsm_create_predicate_normalised_copy(source, normaliser));
    // The normalised machine is used after this, so it must not need the normaliser any more.
    PredicateNormaliser_destroy(normaliser);
    // Different nodes show that a rewrite took place; otherwise the comparison below would prove
    // nothing.
    EXPECT_NE(SexpFsm_get_init(source), SexpFsm_get_init(normalised));
    BddFsm_ptr normal = bdd_fsm(normalised);
    for (BddFsm_ptr other : {inlined, normal}) {
        DdHeld init(dd, BddFsm_get_init(plain));
        DdHeld invar(dd, BddFsm_get_state_constraints(plain));
        // INIT and INVAR are compared together, since INIT alone may differ on states that INVAR
        // excludes.
        DdHeld first(dd, bdd_and(dd, init.get(), invar.get()));
        DdHeld other_init(dd, BddFsm_get_init(other));
        DdHeld other_invar(dd, BddFsm_get_state_constraints(other));
        DdHeld other_first(dd, bdd_and(dd, other_init.get(), other_invar.get()));
        // All machines share one manager, where equal functions have the same diagram, so
        // comparing pointers compares sets of states.
        EXPECT_EQ(first.get(), other_first.get());
        DdHeld next(dd, BddFsm_get_forward_image(plain, first.get()));
        DdHeld other_next(dd, BddFsm_get_forward_image(other, other_first.get()));
        EXPECT_EQ(next.get(), other_next.get());
        // Equal first images cover one step only; the diameter also depends on the layers of
        // states that follow.
        EXPECT_EQ(BddFsm_get_diameter(plain), BddFsm_get_diameter(other));
    }
}

} // namespace
