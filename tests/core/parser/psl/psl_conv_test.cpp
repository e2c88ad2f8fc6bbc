// The PSL fragments, the SERE elimination and the translation to LTL and CTL: each case read from
// text and compared with the formula built by the node constructors.

#include "core/parser/psl/psl_conv.h"
#include "core/parser/psl/psl_node.h"
#include "tests/core/parser/parser_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace psl_conv_cases {

// Reads PSL text into a node tree, runs a classification, the SERE elimination or a translation on
// it, and compares the result by pointer with a tree built here. That comparison works because the
// node manager returns the same node for equal type and children, and it makes the order of
// operands part of the expected result. Tables of cases carry most tests, with the text printed on
// failure to identify the row. Where messages matter, the call goes through run, which separates
// its output from earlier text and tells a raised error from a plain refusal.
class PslConvTest : public ParserEnv {
protected:
    // Absent children default to null, and they take part in the lookup: a leaf such as TRUE
    // matches only a node whose children are null too.
    node_ptr n(int type, node_ptr left = nullptr, node_ptr right = nullptr) {
        return NodeMgr_find_node(nodes, type, left, right);
    }
    node_ptr a(const char* name) { return atom(name); }
    node_ptr num(int value) { return psl_node_make_number(nodes, value); }
    // The tree keeps the braces of a SERE as nodes, so an element written {a} is the atom inside
    // one of these.
    node_ptr br(node_ptr e) { return n(PSL_OP_SERE_BRACES, e); }
    node_ptr neg(node_ptr e) { return n(NOT, e); }
    node_ptr conj(node_ptr l, node_ptr r) { return n(AND, l, r); }
    node_ptr disj(node_ptr l, node_ptr r) { return n(OR, l, r); }
    // X!, until! and eventually! as the SERE elimination leaves them.
    node_ptr xs(node_ptr e) { return n(PSL_OP_X_S, e); }
    node_ptr us(node_ptr l, node_ptr r) { return n(PSL_OP_UNTIL_S, l, r); }
    node_ptr ev(node_ptr e) { return n(PSL_OP_EVENTUALLY_S, e); }
    node_ptr truth() { return n(TRUE); }

    node_ptr read(const std::string& text) {
        // The count is 1 and the text is the first word, so this reader does not skip a leading
        // command name.
        const char* words[] = {text.c_str()};
        node_ptr tree = nullptr;
        // The message operands are evaluated only when the check fails, so a successful read does
        // not empty the error stream. After a failure the caller still goes on with whatever the
        // tree holds.
        EXPECT_EQ(0, Parser_read_psl_from_string(env, 1, words, &tree)) << text << take_error();
        return tree;
    }

    // What the action wrote on the error stream; *raised tells whether it raised a library
    // error.
    std::string run(const std::function<void()>& action, bool* raised) {
        // Earlier output is dropped first, so the returned text belongs to the action alone.
        take_error();
        *raised = false;
        ErrorMgr_new_long_jmp(errors);
        try {
            action();
            // Runs when the action returns; a raised error goes straight to the handler, which
            // records it for the caller.
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            *raised = true;
        }
        return take_error();
    }

    // Failure messages may have to show a missing result, which must not reach the printer.
    std::string show(node_ptr e) { return e != nullptr ? wff(e) : "null"; }
};

TEST_F(PslConvTest, FragmentsOfProperties) {
    struct Case {
        const char* text;
        bool propositional;
        bool ltl;
        bool obe;
        bool handled;
    };
    // A purely propositional formula counts as LTL and OBE as well, and a replicator is judged by
    // its body, so "forall i in boolean : (p | i)" gets all four flags. "a xnor b" belongs to none
    // of the three fragments yet is handled.
    const Case cases[] = {
        {"always (a -> next b)", false, true, false, true},
        {"a xnor b", false, false, false, true},
        {"AG (a -> EX b)", false, false, true, false},
        {"a & (b | !c)", true, true, true, true},
        {"{a ; b} |-> {c} !", false, false, false, true},
        {"{a ; b[*3]} |-> {c} !", false, false, false, true},
        {"next_event(b)[2](p)", false, true, false, true},
        {"next_a[1:3](p)", false, true, false, true},
        {"forall i in boolean : (p | i)", true, true, true, true},
        {"a before! b", false, true, false, true},
        {"AG (x = -1)", false, false, true, false},
    };
    for (const Case& c : cases) {
        node_ptr e = read(c.text);
        EXPECT_EQ(c.propositional, PslNode_is_propositional(e)) << c.text;
        EXPECT_EQ(c.ltl, PslNode_is_ltl(e)) << c.text;
        EXPECT_EQ(c.obe, PslNode_is_obe(e)) << c.text;
        EXPECT_EQ(c.handled, PslNode_is_handled_psl(env, e)) << c.text;
    }
    // The other rows are accepted, so one message here would mean that a refusal of AG was
    // reported.
    EXPECT_EQ("", take_error()) << "CTL properties are refused without a message";

    // A next at the root is enough, even with a temporal operator below it, while a next under AND
    // is not.
    EXPECT_TRUE(PslNode_is_trans_propositional(n(NEXT, n(PSL_OP_ALWAYS, a("p")))));
    EXPECT_FALSE(PslNode_is_propositional(n(NEXT, a("p"))));
    EXPECT_FALSE(PslNode_is_trans_propositional(n(AND, n(NEXT, a("p")), a("q"))));
    // This query does descend: the next lies two levels down, under EQUAL inside OR.
    EXPECT_TRUE(PslNode_propositional_contains_next(n(OR, a("q"), n(EQUAL, n(NEXT, a("p")), a("r")))));
    EXPECT_FALSE(PslNode_propositional_contains_next(n(OR, a("q"), a("r"))));
    // Nested braces around a proposition still count, but the bare atom is no SERE at all.
    EXPECT_TRUE(psl_node_sere_is_propositional(br(br(a("p")))));
    EXPECT_FALSE(psl_node_sere_is_propositional(a("p")));
}

TEST_F(PslConvTest, HandledSeresAndTheirMessages) {
    struct Case {
        const char* text;
        bool handled;
        const char* message; // null: nothing printed
    };
    // A counted star such as b[*3] has a fixed length and is accepted in a premise, while the open
    // b[*] is not. Outside a premise an open star needs a neighbour that consumes a cycle: "b ;
    // a[*]" passes, but "a[*]" and "a[*] ; b[*]" could match nothing. Open stars under fusion or
    // && are refused too.
    const Case cases[] = {
        {"{a ; b} |-> {c}", false, "Weak suffix implications are not currently supported.\n"},
        {"{a ; b} |-> {c} !", true, nullptr},
        {"{a ; b[*]} |-> {c} !", false,
         "Premise in suffix implication contains an unsupported feature.\n"},
        {"{a ; b[*3]} |-> {c} !", true, nullptr},
        {"always {a[*0] ; b}", false, "PSL SERE expression contains an unsupported feature.\n"},
        {"always {a[*]}", false, "PSL SERE expression contains an unsupported feature.\n"},
        {"always {b ; a[*]}", true, nullptr},
        {"always {a[*] ; b[*]}", false, "PSL SERE expression contains an unsupported feature.\n"},
        {"always {{a} : {b[*]}}", false, "PSL SERE expression contains an unsupported feature.\n"},
        {"always {{a} && {b[*]}}", false,
         "PSL SERE expression contains an unsupported feature.\n"},
        {"within!(a, b) {c}", false, "PSL operator not currently supported.\n"},
        {"p abort q", false, "PSL operator not currently supported.\n"},
        {"next_event(b)[2](p)", true, nullptr},
        {"next_event(always b)(p)", false, "PSL next expression contains an unsupported feature.\n"},
    };
    for (const Case& c : cases) {
        bool raised = false;
        bool handled = false;
        // A refusal is a false result with a message and no raise, so both flags are needed to
        // tell it from an error.
        std::string printed =
            run([&] { handled = PslNode_is_handled_psl(env, read(c.text)); }, &raised);
        EXPECT_FALSE(raised) << c.text;
        EXPECT_EQ(c.handled, handled) << c.text;
        if (c.message == nullptr) {
            EXPECT_EQ("", printed) << c.text;
        } else {
            // The message opens with the offending expression in quotes, and the reason follows on
            // the next line.
            EXPECT_EQ(0u, printed.find("In PSL expression '")) << printed;
            EXPECT_NE(std::string::npos, printed.find(std::string("'\n") + c.message)) << printed;
        }
    }
    // Counts and bounds that are not numbers are errors.
    for (const char* text : {"always {a[*2:3]}", "next_a[1:x](p)", "{a[*k]} |-> {b} !"}) {
        bool raised = false;
        std::string printed = run([&] { PslNode_is_handled_psl(env, read(text)); }, &raised);
        EXPECT_TRUE(raised) << text;
        // These messages begin with "In expression" and come with a raise, unlike the refusals
        // above, which say "In PSL expression" and return.
        EXPECT_EQ(0u, printed.find("In expression ")) << printed;
        EXPECT_NE(std::string::npos, printed.find("A number was expected but not found.\n"))
            << printed;
    }
}

TEST_F(PslConvTest, SereQueries) {
    node_ptr pa = br(a("a")), pb = br(a("b"));
    node_ptr concat = n(PSL_OP_SERE_CONCAT, pa, pb);
    // Equality ignores outer braces, however deep, and the next line but one shows that the
    // contents still count.
    EXPECT_TRUE(psl_node_is_equal(br(concat), concat));
    EXPECT_TRUE(psl_node_is_equal(br(br(concat)), concat));
    EXPECT_FALSE(psl_node_is_equal(pa, pb));
    EXPECT_TRUE(psl_node_is_equal(br(pa), pa)) << "redundant braces are looked through";
    // The first occurrence goes, the left child examined first.
    node_ptr chain = n(PSL_OP_SERE_CONCAT, pa, n(PSL_OP_SERE_CONCAT, pb, pa));
    // Removing pa leaves the outer concatenation with one operand, so that operand takes its
    // place: a ; (b ; a) becomes b ; a, with the second a untouched.
    EXPECT_EQ(n(PSL_OP_SERE_CONCAT, pb, pa), psl_node_prune(nodes, chain, pa));
    // Only one occurrence goes, also when two branches hold it.
    node_ptr pc = br(a("c"));
    node_ptr twice =
        n(PSL_OP_SERE_CONCAT, n(PSL_OP_SERE_CONCAT, pa, pb), n(PSL_OP_SERE_CONCAT, pa, pc));
    // Here the left branch shrinks to b, and the search must stop there: the equal element in the
    // right branch stays.
    EXPECT_EQ(n(PSL_OP_SERE_CONCAT, pb, n(PSL_OP_SERE_CONCAT, pa, pc)),
              psl_node_prune(nodes, twice, pa));
    // The search passes through the outer braces but returns the element with its own braces on.
    EXPECT_EQ(pa, psl_node_sere_get_leftmost(br(chain)));
    EXPECT_EQ(pa, psl_node_sere_get_rightmost(chain));
    // This is the shape that b[+] takes after elimination, an until whose two sides are the same.
    // It may stand in a fusion, but it makes the fusion fail the test for being free of holes.
    node_ptr hole = br(us(a("b"), a("b")));
    EXPECT_TRUE(psl_node_sere_is_concat_fusion(n(PSL_OP_SERE_FUSION, pa, hole)));
    EXPECT_FALSE(psl_node_sere_is_concat_fusion_holes_free(n(PSL_OP_SERE_FUSION, pa, hole)));
    // The root must be a concatenation, while a braced fusion is accepted as one of its elements;
    // the same fusion at the root is refused.
    EXPECT_TRUE(psl_node_sere_is_concat_holes_free(n(PSL_OP_SERE_CONCAT, pa, br(n(PSL_OP_SERE_FUSION, pa, pb)))));
    EXPECT_FALSE(psl_node_sere_is_concat_holes_free(n(PSL_OP_SERE_FUSION, pa, pb)));
    // The star has to carry a proposition, seen through the braces; a bare [*] does not qualify.
    EXPECT_TRUE(psl_node_is_propstar(br(n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_STAR, pb)))));
    EXPECT_FALSE(psl_node_is_propstar(n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_STAR))));
    // The starred element alone can match nothing, but next to b the whole needs at least one
    // cycle.
    EXPECT_TRUE(psl_node_is_emptystar_free(n(PSL_OP_SERE_CONCAT,
                                             n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_STAR, pa)), pb)));
    EXPECT_FALSE(psl_node_is_emptystar_free(n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_STAR, pa))));
}

TEST_F(PslConvTest, SereElimination) {
    node_ptr A = a("a"), B = a("b"), C = a("c"), D = a("d"), E = a("e");
    struct Case {
        const char* text;
        node_ptr expected;
    };
    // An open star splits into none or some: "a ; b[*] ; c" is a and then c, or a, then b until a
    // last b followed by c. At the end of a sequence it may match nothing and drops out. With |=>
    // the conclusion starts a cycle after the premise ends, with |-> in the same cycle, so in "{a
    // ; b} |-> {c ; d} !" b and c meet. A single & lets the longer side run on, while && demands
    // equal lengths, so two cycles against one give FALSE.
    const Case cases[] = {
        {"sequence {a ; b ; c}", conj(A, xs(conj(B, xs(C))))},
        {"sequence {a ; b[*] ; c}", disj(conj(A, xs(C)), conj(A, xs(us(B, conj(B, xs(C))))))},
        {"sequence {a ; b[*]}", A},
        {"sequence {a ; b[+]}", conj(A, xs(us(B, B)))},
        {"sequence {a ; [+]}", conj(A, xs(truth()))},
        {"sequence {[+]}", truth()},
        {"sequence {b[+] ; c}", us(B, conj(B, xs(C)))},
        {"sequence {[+] ; c}", ev(xs(C))},
        {"sequence {[*] ; c}", disj(C, ev(xs(C)))},
        {"sequence {b[*3]}", conj(B, xs(conj(B, xs(B))))},
        {"sequence {[*2]}", conj(truth(), xs(truth()))},
        {"{a} |=> {b} !", disj(neg(A), conj(A, xs(B)))},
        {"{a} |-> {b} !", disj(neg(A), conj(A, B))},
        {"{a ; b} |-> {c ; d} !", disj(neg(conj(A, xs(B))), conj(A, xs(conj(conj(B, C), xs(D)))))},
        {"sequence {{a ; b} & {c}}", conj(conj(A, C), xs(B))},
        {"sequence {{a ; b} & {c ; d ; e}}", conj(conj(A, C), xs(conj(conj(B, D), xs(E))))},
        {"sequence {{a ; b} && {c}}", n(FALSE)},
        {"sequence {{a ; b} && {c ; d}}", conj(conj(A, C), xs(conj(B, D)))},
        {"sequence {{a ; b} : {c ; d}}", conj(A, xs(conj(conj(B, C), xs(D))))},
        {"sequence {{a ; b} : {c}}", conj(A, xs(conj(B, C)))},
        {"sequence {{b[+]} : {c}}", us(B, conj(B, C))},
        {"sequence {{{a} | {b}} ; {c}}", disj(conj(A, xs(C)), conj(B, xs(C)))},
        {"sequence {{{a ; b} : {c ; d}} & {e}}", conj(conj(A, E), xs(conj(conj(B, C), xs(D))))},
        // The fusion joins the rightmost element, also when an equal one stands before it.
        {"sequence {{a ; b ; a} : {c}}", conj(A, xs(conj(B, xs(conj(A, C)))))},
        {"{a ; b ; a}(c)",
         disj(neg(conj(A, xs(conj(B, xs(A))))), conj(A, xs(conj(B, xs(conj(A, C))))))},
    };
    for (const Case& c : cases) {
        // Compared as pointers, so a logically equal formula with swapped operands would fail.
        node_ptr result = PslNode_remove_sere(env, read(c.text));
        EXPECT_EQ(c.expected, result) << c.text << "\n got    " << show(result) << "\n wanted "
                                      << show(c.expected);
    }
    // A counted star whose count is not a number is an error, not a number read from a node.
    bool raised = false;
    // The repeat node holds the star on the left and the count on the right; here the count is the
    // atom k.
    std::string printed = run(
        [&] { psl_node_sere_remove_star_count(env, n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_STAR, br(B)), a("k"))); },
        &raised);
    EXPECT_TRUE(raised);
    EXPECT_EQ(0u, printed.find("In expression ")) << printed;
    EXPECT_NE(std::string::npos, printed.find("A number was expected but not found.")) << printed;
}

TEST_F(PslConvTest, TranslationToTheCoreLogics) {
    node_ptr A = a("a"), B = a("b"), C = a("c"), P = a("p");
    // The helpers carry an underscore because X, G and U are already the node types they pass on.
    auto X_ = [&](node_ptr e) { return n(X, e); };
    auto G_ = [&](node_ptr e) { return n(G, e); };
    auto U_ = [&](node_ptr l, node_ptr r) { return n(U, l, r); };
    // A conditional becomes a chain of two cases that ends in this failure node. Its message and
    // numbers must match those of the translation, or the pointer comparison of the whole formula
    // fails.
    node_ptr impossible = psl_node_make_failure(nodes, "Impossible failure", 3, 0);
    struct Case {
        const char* text;
        node_ptr expected;
    };
    // A weak operator is its strong form or else G of the left side. The trailing underscore makes
    // the last cycle inclusive: "a until!_ b" needs a and b together at the end. Ranges share
    // their steps, so next_a[1:3](a) is X(a & X(a & X a)), and next_event!(b)[2](a) waits for b,
    // takes one step and waits for b again. Replicators join the last value first, {1, 2} giving
    // p[2] & p[1], and a name after a dot is a field that is not replaced, so "a.i" appears twice
    // unchanged.
    const Case cases[] = {
        {"always (a -> next b)", G_(n(IMPLIES, A, X_(B)))},
        {"never a", G_(neg(A))},
        {"eventually! a", n(F, A)},
        {"a until b", disj(U_(A, B), G_(A))},
        {"a until! b", U_(A, B)},
        {"a until!_ b", U_(A, conj(A, B))},
        {"a until_ b", disj(U_(A, conj(A, B)), G_(A))},
        {"[a W b]", disj(U_(A, B), G_(A))},
        {"a before! b", U_(neg(B), conj(A, neg(B)))},
        {"a before b", disj(U_(neg(B), conj(A, neg(B))), G_(neg(B)))},
        {"a before!_ b", U_(neg(B), A)},
        {"a before_ b", disj(U_(neg(B), A), G_(neg(B)))},
        {"next[3](a)", X_(X_(X_(A)))},
        {"next[0](a)", A},
        {"X! a", X_(A)},
        {"next_a[1:3](a)", X_(conj(A, X_(conj(A, X_(A)))))},
        {"next_e[2:2](a)", X_(X_(A))},
        {"next_e[0:1](a)", disj(A, X_(A))},
        {"next_event(b)(a)", disj(U_(neg(B), conj(B, A)), G_(neg(B)))},
        {"next_event!(b)[2](a)", U_(neg(B), conj(B, X_(U_(neg(B), conj(B, A)))))},
        {"next_event_a!(b)[1:2](a)",
         conj(U_(neg(B), conj(B, A)), U_(neg(B), conj(B, X_(U_(neg(B), conj(B, A))))))},
        {"forall i in {1, 2} : p[i]", conj(n(ARRAY, P, num(2)), n(ARRAY, P, num(1)))},
        {"forall i in boolean : x = i",
         conj(n(EQUAL, a("x"), n(FALSE)), n(EQUAL, a("x"), truth()))},
        {"forany i in {1, 2} : p[i]", disj(n(ARRAY, P, num(2)), n(ARRAY, P, num(1)))},
        {"forall i in {1, 2} : a.i", conj(n(DOT, A, a("i")), n(DOT, A, a("i")))},
        {"AG (a ^ b)", n(AG, n(XOR, A, B))},
        {"A [a U b] -> E [b U c]", n(IMPLIES, n(AU, A, B), n(EU, B, C))},
        {"c ? a : b", psl_node_make_case(nodes, C, A, psl_node_make_case(nodes, truth(), B, impossible))},
        // The parts of a conditional are translated like any other child.
        {"always (c ? (a ^ b) : p)",
         G_(psl_node_make_case(nodes, C, n(XOR, A, B),
                               psl_node_make_case(nodes, truth(), P, impossible)))},
        {"c ? next a : b",
         psl_node_make_case(nodes, C, X_(A), psl_node_make_case(nodes, truth(), B, impossible))},
        // Data operators stand in OBE properties as they do in LTL ones.
        {"AG (x = -1)", n(AG, n(EQUAL, a("x"), n(UMINUS, num(1))))},
        {"EF (x = (y xnor z))", n(EF, n(EQUAL, a("x"), n(XNOR, a("y"), a("z"))))},
        {"{a} |=> {b} !", disj(neg(A), conj(A, X_(B)))},
    };
    for (const Case& c : cases) {
        bool raised = false;
        node_ptr result = nullptr;
        // The read happens inside the action, so a complaint of the reader would also show in the
        // printed text.
        std::string printed =
            run([&] { result = PslNode_convert_psl_to_core(env, read(c.text)); }, &raised);
        EXPECT_FALSE(raised) << c.text << "\n" << printed;
        EXPECT_EQ(c.expected, result) << c.text << "\n got    " << show(result) << "\n wanted "
                                      << show(c.expected);
    }
    // The target decides the node type: next! becomes X for the core logics but stays
    // PSL_OP_NEXT_S when PSL is asked for, and the caret in the OBE check below likewise keeps its
    // PSL type.
    EXPECT_EQ(X_(A), PslNode_pslltl2ltl(env, read("next! a"), PSL_CONV_PSL_TO_CORE));
    EXPECT_EQ(n(PSL_OP_NEXT_S, A), PslNode_pslltl2ltl(env, read("next! a"), PSL_CONV_PSL_TO_PSL));
    EXPECT_EQ(n(AG, n(PSL_OP_CARET, A, B)),
              PslNode_pslobe2ctl(env, read("AG (a ^ b)"), PSL_CONV_PSL_TO_PSL));
    // An identifier made of core nodes comes back as the very same node.
    EXPECT_EQ(n(ARRAY, n(DOT, A, B), num(2)),
              PslNode_convert_id(env, n(ARRAY, n(DOT, A, B), num(2)), PSL_CONV_PSL_TO_CORE));
}

TEST_F(PslConvTest, TranslationErrors) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The plain next accepts 0, but the next_event family counts occurrences from 1, so [0] and
    // [0:2] are errors. A range must not run downwards, and an inner replicator may not reuse the
    // identifier of an enclosing one. The last row has 5001 values, one above the limit.
    const Case cases[] = {
        {"next[-2](a)", "must be a constant positive integer number."},
        {"next_a[3:1](a)", "Next operators expect ranges with high bound greater than low bound."},
        {"next_event(b)[0](a)", "Next event operators expect a positive integer."},
        {"next_event_e(b)[0:2](a)", "Next event operators expect a positive range."},
        {"next_event_e(b)[3:2](a)",
         "Next event operators expect ranges with high bound greater than low bound."},
        {"forall i in {1, 2} : forall i in boolean : p[i]",
         "Nested forall contains an ID that is already used by an outer forall."},
        {"{a ; b} |-> {c}", "The specified PSL property requires features that are not implemented "
                            "yet."},
        {"p abort q", "The specified PSL property requires features that are not implemented yet."},
        {"forall i [0:3] in boolean : p", "requires features that are not implemented yet."},
        // The join of the instances nests one level per value.
        {"forall i in {1:5001} : p[i]", "replicator with more than 5000 values, too many to expand"},
    };
    for (const Case& c : cases) {
        bool raised = false;
        // The result is of no interest; what counts is the raise and the reason somewhere in the
        // printed text.
        std::string printed =
            run([&] { PslNode_convert_psl_to_core(env, read(c.text)); }, &raised);
        EXPECT_TRUE(raised) << c.text;
        EXPECT_NE(std::string::npos, printed.find(c.message)) << c.text << "\n" << printed;
    }
    // The weak suffix implication's own message stands before the refusal.
    bool raised = false;
    std::string printed =
        run([&] { PslNode_convert_psl_to_core(env, read("{a ; b} |-> {c}")); }, &raised);
    // A text that is not found gives npos, the largest position, so a missing refusal would pass
    // this comparison. The table above has already checked that it is printed.
    EXPECT_LT(printed.find("Weak suffix implications are not currently supported."),
              printed.find("The specified PSL property requires features"));
}

TEST_F(PslConvTest, ReplicatorsReleaseTheirValueCells) {
    node_ptr e = read("forall i in {1, 2, 3} : forany j in boolean : (p[i] | j)");
    // Expansion alone, without translation to the core logics, so constants put in for j stay in
    // the tree and are not simplified.
    node_ptr expanded = PslNode_remove_forall_replicators(env, e);
    auto instance = [&](int i) {
        // For one value of i the inner forany joins the instance with FALSE and the one with TRUE,
        // in that order.
        return disj(n(OR, n(ARRAY, a("p"), num(i)), n(FALSE)), n(OR, n(ARRAY, a("p"), num(i)), truth()));
    };
    // The values 1, 2, 3 nest to the left with the last one innermost: (instance 3 & instance 2) &
    // instance 1.
    EXPECT_EQ(conj(conj(instance(3), instance(2)), instance(1)), expanded) << show(expanded);
    // The same identifier may be used again once its replicator is closed.
    EXPECT_NE(nullptr, PslNode_remove_forall_replicators(
                           env, read("(forall i in boolean : p[i]) & (forall i in boolean : q[i])")));
}

} // namespace psl_conv_cases
