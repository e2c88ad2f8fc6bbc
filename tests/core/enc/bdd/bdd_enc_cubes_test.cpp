// Cubes, masks, counts and picks of the BDD encoding against brute-force enumeration of the
// assignments of its diagram variables.

#include "tests/core/enc/bdd/bdd_enc_env.h"

#include "core/set/set.h"

#include <random>
#include <set>

namespace {

// Compares cubes, masks, counts and picked terms of the BDD encoding with values worked out
// independently. The fixture commits one small model with state, input and frozen variables; its
// helpers turn variable names into diagram variables, conjoin these into expected cubes, and count
// satisfying assignments by trying each one. Diagrams are compared by pointer, which is enough
// because equal functions share one node within a manager. A second fixture commits models that
// lack inputs or state variables, where cubes and picks meet their edge cases.
class BddEncCubesTest : public BddEncEnv {
protected:
    // The base SetUp has to run first, and the symbols are declared before the commit that encodes
    // them. In bits, b takes 1, e 2, u 3, s 2 and k 1, which makes 9; i takes 1 and n 3, which
    // makes 13 in all. The domains of e (3 values in 2 bits) and n (5 values in 3 bits) are not
    // powers of two, so the masks have something to exclude.
    void SetUp() override {
        BddEncEnv::SetUp();
        state_var("b", boolean());
        state_var("e", symbols({"v0", "v1", "v2"}));
        state_var("u", word(3));
        input_var("i", boolean());
        input_var("n", range(0, 4));
        frozen_var("s", word(2, true));
        frozen_var("k", boolean());
        define("d", "", "b & k");
        commit();
    }

public:
    // The diagram variables (current-state copies unless next) of the variables.
    std::vector<node_ptr> diagram_vars(std::initializer_list<const char*> vars, bool next = false) {
        std::vector<node_ptr> names;
        for (const char* var : vars) {
            names.push_back(qname(var));
        }
        std::vector<node_ptr> result = decision_vars(names);
        // The tests ask for next copies of state variables only; frozen variables and inputs have
        // no separate next copy.
        if (next) {
            for (node_ptr& v : result) {
                v = find(NEXT, v);
            }
        }
        return result;
    }
    // The conjunction of the projections of the diagram variables.
    bdd_ptr cube_of(const std::vector<node_ptr>& vars) {
        // Starting from true makes the cube of an empty list true, the neutral element of the
        // conjunction.
        bdd_ptr result = keep(bdd_true(dd));
        for (node_ptr var : vars) {
            result = keep(bdd_and(dd, result, to_bdd(var)));
        }
        return result;
    }
    // How many assignments of the diagram variables satisfy f (f's support must lie in them).
    long count_by_enumeration(bdd_ptr f, const std::vector<node_ptr>& vars) {
        // The array is indexed by diagram variable, not by position in vars, hence its size.
        // Variables outside vars stay 0, so a function that depends on one of them would be
        // counted for that value alone.
        std::vector<int> values((size_t)dd_get_size(dd), 0);
        long count = 0;
        // Bit v of a is the value of vars[v]: a = 5, binary 101, sets vars[0] and vars[2] to 1 and
        // the others to 0. The work doubles with each variable; the 13 bits of this model take
        // 8192 rounds.
        for (uint64_t a = 0; a < (uint64_t{1} << vars.size()); ++a) {
            for (size_t v = 0; v < vars.size(); ++v) {
                values[(size_t)BddEnc_get_var_index_from_name(bdd_enc, vars[v])] =
                    (int)((a >> v) & 1);
            }
            count += calculate_bdd_value(dd, f, values.data()) != 0 ? 1 : 0;
        }
        return count;
    }
    // Frozen variables are included because the state counts and state picks of the encoding range
    // over them as well.
    std::vector<node_ptr> state_frozen() { return diagram_vars({"b", "e", "u", "s", "k"}); }
    std::vector<node_ptr> inputs() { return diagram_vars({"i", "n"}); }
    std::vector<node_ptr> all() {
        std::vector<node_ptr> result = state_frozen();
        for (node_ptr v : inputs()) {
            result.push_back(v);
        }
        return result;
    }
};

TEST_F(BddEncCubesTest, CubesByKindHoldExactlyTheirVariables) {
    bdd_ptr state = cube_of(diagram_vars({"b", "e", "u"}));
    bdd_ptr next = cube_of(diagram_vars({"b", "e", "u"}, true));
    bdd_ptr frozen = cube_of(diagram_vars({"s", "k"}));
    bdd_ptr input = cube_of(inputs());
    EXPECT_EQ(state, keep(BddEnc_get_state_vars_cube(bdd_enc)));
    EXPECT_EQ(next, keep(BddEnc_get_next_state_vars_cube(bdd_enc)));
    EXPECT_EQ(frozen, keep(BddEnc_get_frozen_vars_cube(bdd_enc)));
    EXPECT_EQ(input, keep(BddEnc_get_input_vars_cube(bdd_enc)));
    bdd_ptr state_frozen_cube = keep(bdd_and(dd, state, frozen));
    EXPECT_EQ(state_frozen_cube, keep(BddEnc_get_state_frozen_vars_cube(bdd_enc)));
    EXPECT_EQ(keep(bdd_and(dd, state_frozen_cube, next)),
              keep(BddEnc_get_state_next_state_frozen_vars_cube(bdd_enc)));

    // Each row pairs a combination of kinds with the conjunction of the cubes already checked
    // above, so a wrong union of kinds shows up separately from a wrong single kind.
    const struct {
        int kinds;
        bdd_ptr expected;
    } rows[] = {
        {BDD_ENC_CURRENT_STATE, state},
        {BDD_ENC_NEXT_STATE, next},
        {BDD_ENC_INPUT, input},
        {BDD_ENC_FROZEN, frozen},
        {BDD_ENC_CURRENT_STATE | BDD_ENC_FROZEN, state_frozen_cube},
        {BDD_ENC_ALL_KINDS, keep(bdd_and(dd, keep(bdd_and(dd, state_frozen_cube, next)), input))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kinds);
        EXPECT_EQ(row.expected, keep(BddEnc_get_layer_vars_cube(bdd_enc, layer, row.kinds)));
    }
    // A set of variables: other members (the DEFINE) add nothing.
    Set_t set = Set_MakeEmpty();
    set = Set_AddMember(set, qname("e"));
    set = Set_AddMember(set, qname("n"));
    set = Set_AddMember(set, qname("d"));
    EXPECT_EQ(cube_of(diagram_vars({"e", "n"})),
              keep(BddEnc_get_vars_cube(bdd_enc, set, BDD_ENC_CURRENT_STATE | BDD_ENC_INPUT)));
    // The same set under another kind: n is an input and d a DEFINE, so only the next copy of e is
    // left.
    EXPECT_EQ(cube_of(diagram_vars({"e"}, true)),
              keep(BddEnc_get_vars_cube(bdd_enc, set, BDD_ENC_NEXT_STATE)));
    Set_ReleaseSet(set);
}

// No kind is passed here, so each member decides for itself: a plain state variable brings its
// current bits, its NEXT brings the next ones. A frozen variable under NEXT adds nothing beyond
// its own bits.
TEST_F(BddEncCubesTest, UnfilteredCubesTakeWhatEachMemberIs) {
    const struct {
        std::vector<node_ptr> members;
        std::vector<node_ptr> expected;
    } rows[] = {
        {{qname("e"), find(NEXT, qname("e"))}, {}},
        {{qname("n")}, diagram_vars({"n"})},
        {{qname("s"), find(NEXT, qname("s"))}, diagram_vars({"s"})},
        {{find(NEXT, qname("u")), qname("i")}, {}},
    };
    // Entry r belongs to the members of row r, so the two lists have to keep the same order.
    std::vector<std::vector<node_ptr>> expected = {
        [&] {
            std::vector<node_ptr> v = diagram_vars({"e"});
            for (node_ptr n : diagram_vars({"e"}, true)) {
                v.push_back(n);
            }
            return v;
        }(),
        diagram_vars({"n"}),
        diagram_vars({"s"}),
        [&] {
            std::vector<node_ptr> v = diagram_vars({"u"}, true);
            // A boolean variable is its own diagram variable, so i can be appended without going
            // through diagram_vars.
            v.push_back(qname("i"));
            return v;
        }(),
    };
    for (size_t r = 0; r < expected.size(); ++r) {
        Set_t set = Set_MakeEmpty();
        for (node_ptr member : rows[r].members) {
            set = Set_AddMember(set, member);
        }
        bdd_ptr cube = keep(BddEnc_get_unfiltered_vars_cube(bdd_enc, set));
        EXPECT_EQ(cube_of(expected[r]), cube) << r;
        Set_ReleaseSet(set);
    }
    // Four diagram variables for a state variable of two bits and its next value.
    Set_t set = Set_MakeEmpty();
    set = Set_AddMember(set, qname("e"));
    set = Set_AddMember(set, find(NEXT, qname("e")));
    bdd_ptr cube = keep(BddEnc_get_unfiltered_vars_cube(bdd_enc, set));
    // A cube has one node per variable plus the leaf, which is subtracted.
    EXPECT_EQ(4, bdd_size(dd, cube) - 1);
    Set_ReleaseSet(set);
}

TEST_F(BddEncCubesTest, MaskCountsAreProductsOfDomainSizes) {
    // b 2, e 3, u 8, s 4, k 2 / i 2, n 5.
    bdd_ptr state_mask = keep(BddEnc_get_state_frozen_vars_mask_bdd(bdd_enc));
    bdd_ptr input_mask = keep(BddEnc_get_input_vars_mask_bdd(bdd_enc));
    bdd_ptr all_mask = keep(BddEnc_get_state_frozen_input_vars_mask_bdd(bdd_enc));
    // The 9 state and frozen bits have 512 combinations; e uses 3 of its 4, which leaves 512 * 3 /
    // 4 = 384. The inputs keep 5 / 8 of 16, which is 10, and both together give 3840.
    EXPECT_EQ(2.0 * 3 * 8 * 4 * 2, BddEnc_count_states_of_bdd(bdd_enc, state_mask));
    EXPECT_EQ(2.0 * 5, BddEnc_count_inputs_of_bdd(bdd_enc, input_mask));
    EXPECT_EQ(2.0 * 3 * 8 * 4 * 2 * 2 * 5, BddEnc_count_states_inputs_of_bdd(bdd_enc, all_mask));
    EXPECT_EQ(2.0 * 3 * 8 * 4 * 2 * 2 * 5, BddEnc_get_minterms_of_bdd(bdd_enc, all_mask));
    // Compares with a count made on the diagram itself, so a mask and a count that were wrong in
    // the same way would not pass unnoticed. The counts are small whole numbers, so the cast to
    // long loses nothing.
    EXPECT_EQ(count_by_enumeration(state_mask, state_frozen()),
              (long)BddEnc_count_states_of_bdd(bdd_enc, state_mask));
    EXPECT_EQ(count_by_enumeration(all_mask, all()),
              (long)BddEnc_get_minterms_of_bdd(bdd_enc, all_mask));
    // ADD counts are over the same variables: 9 state and frozen bits, 13 bits in all.
    EXPECT_EQ(512.0, BddEnc_count_states_of_add(bdd_enc, keep(add_true(dd))));
    // No mask is applied to the constant: the result is 2 to the power 13, not the 3840 of the
    // masked count.
    EXPECT_EQ(8192.0, BddEnc_get_minterms_of_add(bdd_enc, keep(add_true(dd))));
    EXPECT_EQ(keep(BddEnc_get_state_frozen_vars_mask_add(bdd_enc)),
              keep(bdd_to_add(dd, state_mask)));
    EXPECT_EQ(keep(BddEnc_get_state_frozen_input_vars_mask_add(bdd_enc)),
              keep(bdd_to_add(dd, all_mask)));
    EXPECT_EQ(keep(BddEnc_get_input_vars_mask_add(bdd_enc)), keep(bdd_to_add(dd, input_mask)));
    // The enumeration's mask excludes the one unused combination of its two bits.
    add_ptr e_mask = keep(BddEnc_get_var_mask(bdd_enc, qname("e")));
    bdd_ptr e_mask_bdd = keep(add_to_bdd(dd, e_mask));
    EXPECT_EQ(3, count_by_enumeration(e_mask_bdd, diagram_vars({"e"})));
    // Both values of the single bit of b are used, so there is nothing to exclude and the mask is
    // true.
    EXPECT_TRUE(add_is_true(dd, keep(BddEnc_get_var_mask(bdd_enc, qname("b")))));
    // Applying a mask is conjoining it.
    bdd_ptr f = to_bdd("b | i");
    EXPECT_EQ(keep(bdd_and(dd, f, state_mask)),
              keep(BddEnc_apply_state_frozen_vars_mask_bdd(bdd_enc, f)));
    // f mentions both a state variable and an input, so each of the three masks has to restrict
    // its own variables and leave the rest of f as it is.
    EXPECT_EQ(keep(bdd_and(dd, f, input_mask)), keep(BddEnc_apply_input_vars_mask_bdd(bdd_enc, f)));
    EXPECT_EQ(keep(bdd_and(dd, f, all_mask)),
              keep(BddEnc_apply_state_frozen_input_vars_mask_bdd(bdd_enc, f)));
    add_ptr f_add = keep(bdd_to_add(dd, f));
    EXPECT_EQ(keep(bdd_to_add(dd, keep(bdd_and(dd, f, all_mask)))),
              keep(BddEnc_apply_state_frozen_input_vars_mask_add(bdd_enc, f_add)));
    EXPECT_EQ(keep(bdd_to_add(dd, keep(bdd_and(dd, f, input_mask)))),
              keep(BddEnc_apply_input_vars_mask_add(bdd_enc, f_add)));
    EXPECT_EQ(keep(bdd_to_add(dd, keep(bdd_and(dd, f, state_mask)))),
              keep(BddEnc_apply_state_frozen_vars_mask_add(bdd_enc, f_add)));
}

// A random formula over the state and frozen variables.
std::string random_state_formula(std::mt19937& random) {
    // The tests pick an index with random() % 8, so that number has to change together with this
    // table. s is signed with two bits and ranges from -2 to 1, so s > 0 holds for the value 1
    // alone.
    static const char* const atoms[] = {"b",          "k",          "e = v1",
                                        "e != v2",    "u < 0ud3_3", "u[0:0] = 0ud1_1",
                                        "s > 0sd2_0", "s = -0sd2_2"};
    // Starts with one atom and joins up to two more, each time in parentheses so that precedence
    // plays no part. About a third of the results are negated as a whole.
    std::string result = atoms[random() % 8];
    for (int n = (int)(random() % 3); n > 0; --n) {
        result = "(" + result + (random() % 2 == 0 ? " & " : " | ") + atoms[random() % 8] + ")";
    }
    return random() % 3 == 0 ? "!(" + result + ")" : result;
}

TEST_F(BddEncCubesTest, CountsAndPicksAgreeWithEnumeration) {
    // The fixed seed makes the run repeatable, and SCOPED_TRACE names the formula when a check
    // fails.
    std::mt19937 random(110);
    for (int n = 0; n < 20; ++n) {
        std::string text = random_state_formula(random);
        SCOPED_TRACE(text);
        bdd_ptr f = to_bdd(text);
        // The enumeration applies no mask: a bit combination that stands for no value of e is
        // counted wherever f holds for it, and the encoding's count has to agree.
        long expected = count_by_enumeration(f, state_frozen());
        EXPECT_EQ((double)expected, BddEnc_count_states_of_bdd(bdd_enc, f));
        // The picked terms are exactly the minterms: each one full, all distinct, together f.
        std::vector<bdd_ptr> terms((size_t)expected, nullptr);
        // The array needs one slot per minterm, so the count has to be known before the pick.
        // False means success.
        ASSERT_FALSE(BddEnc_pick_all_terms_states(bdd_enc, f, terms.data(), (int)terms.size()));
        bdd_ptr together = keep(bdd_false(dd));
        std::set<bdd_ptr> distinct;
        for (bdd_ptr term : terms) {
            keep(term);
            EXPECT_EQ(1.0, BddEnc_count_states_of_bdd(bdd_enc, term));
            EXPECT_TRUE(bdd_entailed(dd, term, f));
            distinct.insert(term);
            together = keep(bdd_or(dd, together, term));
        }
        EXPECT_EQ(terms.size(), distinct.size());
        // Each term is a single minterm inside f, and their number equals the count of f. With the
        // terms distinct and their disjunction equal to f, none is missing or repeated.
        EXPECT_EQ(f, together);
        // One state: a minterm of f, the same each time.
        bdd_ptr one = keep(BddEnc_pick_one_state(bdd_enc, f));
        EXPECT_EQ(one, keep(BddEnc_pick_one_state(bdd_enc, f)));
        EXPECT_TRUE(distinct.count(one) == 1);
        // The random pick may differ from call to call, so only its membership among the minterms
        // is checked.
        bdd_ptr random_one = keep(BddEnc_pick_one_state_rand(bdd_enc, f));
        EXPECT_TRUE(distinct.count(random_one) == 1);
    }
    // Picking from an empty set gives the false diagram instead of an error.
    EXPECT_TRUE(bdd_is_false(dd, keep(BddEnc_pick_one_state(bdd_enc, keep(bdd_false(dd))))));
}

TEST_F(BddEncCubesTest, InputAndStateInputPicksAgreeWithEnumeration) {
    // These formulas use inputs only, because the terms are enumerated and counted over the inputs
    // alone.
    const char* const formulas[] = {"n < 2 | i", "n = 4 & !i", "i -> n in {1, 3}"};
    for (const char* text : formulas) {
        SCOPED_TRACE(text);
        bdd_ptr f = to_bdd(text);
        long expected = count_by_enumeration(f, inputs());
        EXPECT_EQ((double)expected, BddEnc_count_inputs_of_bdd(bdd_enc, f));
        std::vector<bdd_ptr> terms((size_t)expected, nullptr);
        ASSERT_FALSE(BddEnc_pick_all_terms_inputs(bdd_enc, f, terms.data(), (int)terms.size()));
        bdd_ptr together = keep(bdd_false(dd));
        for (bdd_ptr term : terms) {
            keep(term);
            EXPECT_EQ(1.0, BddEnc_count_inputs_of_bdd(bdd_enc, term));
            together = keep(bdd_or(dd, together, term));
        }
        EXPECT_EQ(f, together);
        bdd_ptr one = keep(BddEnc_pick_one_input(bdd_enc, f));
        EXPECT_TRUE(bdd_entailed(dd, one, f));
        EXPECT_EQ(1.0, BddEnc_count_inputs_of_bdd(bdd_enc, one));
        // A random choice can only be checked for lying inside f, not for being a particular term.
        EXPECT_TRUE(bdd_entailed(dd, keep(BddEnc_pick_one_input_rand(bdd_enc, f)), f));
    }
    // The xor ties a state variable to an input, so terms picked for the two kinds separately
    // could not be combined freely. k does not occur, yet a full term fixes it too: two ways to
    // satisfy the xor times two values of k give at least four terms.
    bdd_ptr f = to_bdd("(b xor i) & e = v0 & n = 1 & s = 0sd2_1 & u = 0ud3_5");
    long expected = count_by_enumeration(f, all());
    EXPECT_EQ((double)expected, BddEnc_count_states_inputs_of_bdd(bdd_enc, f));
    // States and inputs together cover all current variables, so both counts have to give the same
    // number.
    EXPECT_EQ((double)expected, BddEnc_get_minterms_of_bdd(bdd_enc, f));
    std::vector<bdd_ptr> terms((size_t)expected, nullptr);
    ASSERT_FALSE(BddEnc_pick_all_terms_states_inputs(bdd_enc, f, terms.data(), (int)terms.size()));
    bdd_ptr together = keep(bdd_false(dd));
    for (bdd_ptr term : terms) {
        together = keep(bdd_or(dd, together, keep(term)));
    }
    EXPECT_EQ(f, together);
    bdd_ptr one = keep(BddEnc_pick_one_input_state(bdd_enc, f));
    EXPECT_EQ(1.0, BddEnc_get_minterms_of_bdd(bdd_enc, one));
    EXPECT_TRUE(bdd_entailed(dd, keep(BddEnc_pick_one_input_state_rand(bdd_enc, f)), f));
}

TEST_F(BddEncCubesTest, VariablesMeetingACube) {
    bdd_ptr cube = cube_of(diagram_vars({"e", "i"}));
    add_ptr cube_add = keep(bdd_to_add(dd, cube));
    EXPECT_TRUE(BddEnc_is_var_in_cube(bdd_enc, qname("e"), cube_add));
    // One bit of e is enough for a match, just as the whole variable is.
    EXPECT_TRUE(BddEnc_is_var_in_cube(bdd_enc, bit(qname("e"), 0), cube_add));
    EXPECT_FALSE(BddEnc_is_var_in_cube(bdd_enc, qname("b"), cube_add));
    // The cube holds only current copies, so the next copy of e does not meet it even though e
    // does.
    EXPECT_FALSE(BddEnc_is_var_in_cube(bdd_enc, find(NEXT, qname("e")), cube_add));
    bdd_ptr with_next = keep(bdd_and(dd, cube, cube_of(diagram_vars({"b"}, true))));
    node_ptr names = list({qname("b"), qname("e"), qname("i"), qname("d")});
    // The result follows the order of names, with the current form before the next one. b appears
    // only as next(b), e only as itself and i in both forms. d itself is left out because neither
    // b nor k has its current copy in the cube.
    NodeList_ptr met = BddEnc_get_vars_in_cube(bdd_enc, with_next, names, true);
    std::string listed;
    for (ListIter_ptr iter = NodeList_get_first_iter(met); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        listed += text(NodeList_get_elem_at(met, iter)) + " ";
    }
    NodeList_destroy(met);
    // NEXT of an input is the input itself, and a DEFINE over b meets next(b).
    EXPECT_EQ("next(b) e i next(i) next(d) ", listed);
    // A null list of names gives an empty list, not null, and it still has to be destroyed.
    NodeList_ptr none = BddEnc_get_vars_in_cube(bdd_enc, with_next, nullptr, true);
    EXPECT_EQ(0, NodeList_get_length(none));
    NodeList_destroy(none);
    OStream_ptr out = StreamMgr_get_output_ostream(streams);
    // Discards output written earlier, so the comparison sees only the printed variables. The
    // flush before each reading pushes buffered text out first.
    take_output();
    BddEnc_print_vars_in_cube(bdd_enc, with_next, names, out);
    OStream_flush(out);
    // Printing groups by current and next instead of by name, so i shows up once under each
    // heading. Without names both headings are still printed, each over an empty line.
    EXPECT_EQ("Current VARS:\ne i \nNext VARS:\nnext(b) next(i) next(d) \n", take_output());
    BddEnc_print_vars_in_cube(bdd_enc, with_next, nullptr, out);
    OStream_flush(out);
    EXPECT_EQ("Current VARS:\n\nNext VARS:\n\n", take_output());
    free_list(nodes, names);
}

TEST_F(BddEncCubesTest, PrimeImplicantsNameTheValuesTheyFix) {
    array_t* layers = array_alloc(const char*, 1);
    array_insert_last(const char*, layers, "model");
    // The conjunction binds tighter, so f has two alternatives, b with e = v1 and k with i, and
    // each is looked up among the implicants below.
    bdd_ptr f = to_bdd("b & e = v1 | k & i");
    array_t* primes = BddEnc_ComputePrimeImplicants(bdd_enc, layers, f);
    std::set<std::string> seen;
    for (int p = 0; p < array_n(primes); ++p) {
        std::string pairs;
        bdd_ptr conjunction = keep(bdd_true(dd));
        // An implicant is a list of pairs of a variable and its value. Rebuilding the conjunction
        // of these equalities gives a diagram that can be tested against f.
        for (node_ptr cell = array_fetch(node_ptr, primes, p); cell != nullptr; cell = cdr(cell)) {
            node_ptr pair = car(cell);
            // The space after each pair lets the searches below match a complete value: looking
            // for "e=v1 " would not accept a longer name that starts with v1.
            pairs = text(car(pair)) + "=" + text(cdr(pair)) + " " + pairs;
            conjunction = keep(bdd_and(dd, conjunction, to_bdd(find(EQUAL, car(pair), cdr(pair)))));
        }
        // Each implicant implies f.
        EXPECT_TRUE(bdd_entailed(dd, conjunction, f)) << pairs;
        seen.insert(pairs);
        // Frees the list of this implicant, which is possible only now that its pairs have been
        // read; array_free below releases just the array.
        free_list(nodes, array_fetch(node_ptr, primes, p));
    }
    array_free(primes);
    array_free(layers);
    // The masks take part: implicants also fix bits of other variables.
    auto named = [&](const char* a, const char* b) {
        for (const std::string& pairs : seen) {
            if (pairs.find(a) != std::string::npos && pairs.find(b) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(named("b=TRUE ", "e=v1 "));
    EXPECT_TRUE(named("k=TRUE ", "i=TRUE "));
}

// An encoding without variables of a kind.
class BddEncEmptyKindsTest : public BddEncEnv {};

// With only a state variable, the input cube is an empty conjunction and therefore true. Over no
// variables there is exactly one assignment, the empty one, so the count of true is 1 and not 0.
TEST_F(BddEncEmptyKindsTest, KindsWithoutVariables) {
    state_var("x", boolean());
    commit();
    EXPECT_TRUE(bdd_is_true(dd, keep(BddEnc_get_input_vars_cube(bdd_enc))));
    EXPECT_EQ(1.0, BddEnc_count_inputs_of_bdd(bdd_enc, keep(bdd_true(dd))));
    // An arbitrary marker that is only compared and never followed. It differs from null, so a
    // slot that was cleared can be told from one that was left alone.
    bdd_ptr untouched = reinterpret_cast<bdd_ptr>(0x10);
    bdd_ptr slots[2] = {untouched, untouched};
    // True reports that nothing could be picked, and the slots keep what they held before the
    // call.
    EXPECT_TRUE(BddEnc_pick_all_terms_inputs(bdd_enc, keep(bdd_true(dd)), slots, 2));
    EXPECT_EQ(untouched, slots[0]);
    EXPECT_EQ(untouched, slots[1]);
}

TEST_F(BddEncEmptyKindsTest, NoStateVariables) {
    input_var("i", boolean());
    commit();
    bdd_ptr slots[2] = {nullptr, nullptr};
    // Unlike the input pick above, this one succeeds without variables of its kind: both slots
    // requested are filled with true, the only term over no variables, although the formula itself
    // is i.
    EXPECT_FALSE(BddEnc_pick_all_terms_states(bdd_enc, to_bdd("i"), slots, 2));
    EXPECT_TRUE(bdd_is_true(dd, keep(slots[0])));
    EXPECT_TRUE(bdd_is_true(dd, keep(slots[1])));
    EXPECT_TRUE(bdd_is_true(dd, keep(BddEnc_get_state_vars_cube(bdd_enc))));
}

} // namespace
