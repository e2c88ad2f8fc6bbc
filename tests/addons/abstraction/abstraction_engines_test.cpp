// The abstraction engines against the exact existential abstraction, computed by enumerating the
// concrete states of small finite models; and the temporary layers they leave behind (none).

#include "tests/addons/abstraction/abstraction_env.h"

#include "addons/src/addons/abstraction/abstraction_bdd.h"
#include "addons/src/addons/abstraction/abstraction_hybrid.h"
#include "addons/src/addons/abstraction/abstraction_structural.h"
#include "addons/src/addons/abstraction/utils/e2e.h"
#include "addons/src/addons/abstraction/zent/abstraction_zent.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/trans/bdd/BddTrans.h"
#include "core/utils/bimap.h"
#include "core/wff/expr_mgr.h"
#include "core/node/printers/master_printer.h"
#include "quarl/mm.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// One small model with the candidates for its precision. choose_precision draws a random part of
// both lists, so under a given seed an entry may go unused; the expression test instead walks the
// predicates from first to last as the expressions to abstract.
struct EngineModel {
    const char* text;
    std::vector<const char*> predicates;
    // Mirrored variables: Boolean ones whole, scalar ones bit by bit.
    std::vector<const char*> mirrors;
};

// The test parameter is an index into this table. Models must stay small: exact_abstraction
// refuses more than 8 state bits. With a binary encoding the first has 1 + 2 + 3 = 6 bits, for b,
// e and w, which makes 64 assignments and 64 * 64 = 4096 pairs to try as transitions.
const std::vector<EngineModel> kEngineModels = {
    {"MODULE main\n"
     "VAR\n"
     "  b : boolean;\n"
     "  e : {r, g, y};\n"
     "  w : unsigned word[3];\n"
     "IVAR\n"
     "  i : boolean;\n"
     "ASSIGN\n"
     "  init(b) := FALSE;\n"
     "  next(b) := i;\n"
     "  init(e) := r;\n"
     "  next(e) := case e = r : g; e = g : {y, r}; TRUE : r; esac;\n"
     "  init(w) := 0ud3_3;\n"
     "  next(w) := b ? w + 0ud3_1 : w;\n",
     {"b", "e = g", "w < 0ud3_4", "w[0:0] = 0ud1_1", "e = r & b", "w = 0ud3_3 | e = y"},
     {"b", "e", "w"}},
    {"MODULE main\n"
     "VAR\n"
     "  x : 0..5;\n"
     "  c : boolean;\n"
     "IVAR\n"
     "  d : boolean;\n"
     "INIT x = 0 | x = 2\n"
     "INVAR x != 3\n"
     "TRANS (next(x) = (x + 1) mod 6 | (d & next(x) = 0)) & next(c) = (x > 2)\n",
     {"x < 2", "x = 5", "c", "x mod 2 = 0", "c -> x > 1"},
     {"c", "x"}},
    {"MODULE main\n"
     "VAR\n"
     "  u : unsigned word[3];\n"
     "  v : unsigned word[3];\n"
     "IVAR\n"
     "  i : boolean;\n"
     "ASSIGN\n"
     "  init(u) := 0ud3_0;\n"
     "  next(u) := u + v;\n"
     "  next(v) := i ? 0ud3_1 : 0ud3_2;\n",
     {"u = v", "u < v", "v = 0ud3_1", "u[2:2] = 0ud1_1", "u + v = 0ud3_0"},
     {"u", "v"}},
};

// Base fixture that runs an engine and compares its result with one found by enumeration. Two
// environments are in play, env for the concrete model and abs_env() for the abstract one, each
// with its own encoder and DD manager. A BDD may only be combined, compared or freed with the
// manager it came from, so keep the conc_ and abs_ accessors apart.
class EnginesTest : public AbstractionEnv {
public:
    BddEnc_ptr conc_enc() { return (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER); }
    DDMgr_ptr conc_dd() { return (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR); }
    BoolEnc_ptr conc_bool_enc() { return (BoolEnc_ptr)BrannocEnv_get_value(env, ENV_BOOL_ENCODER); }
    BddEnc_ptr abs_enc() { return (BddEnc_ptr)BrannocEnv_get_value(abs_env(), ENV_BDD_ENCODER); }
    DDMgr_ptr abs_dd() { return (DDMgr_ptr)BrannocEnv_get_value(abs_env(), ENV_DD_MGR); }

    // Gives the next run an empty precision. The input and output masks are set on the manager, so
    // they have to be set again after this call, and maps or mirror lists obtained from the old
    // manager must be fetched anew.
    void fresh_manager() {
        AbstractionMgr_destroy((AbstractionMgr_ptr)BrannocEnv_remove_value(env, ABSTRACTION_MGR));
        BrannocEnv_set_value(env, ABSTRACTION_MGR, AbstractionMgr_create(env));
    }

    // The mirrors of a variable: itself when Boolean, else its encoding bits.
    std::vector<node_ptr> mirror_nodes(const char* name) {
        node_ptr var = expr(name);
        std::vector<node_ptr> result;
        if (SymbType_is_boolean(SymbTable_get_var_type(st, var))) {
            result.push_back(var);
            return result;
        }
        // The list is released here while its bit nodes are returned, so the nodes must not be
        // freed along with it. A scalar such as e, with three values, yields several entries, and
        // each can be mirrored without the others.
        NodeList_ptr bits = BoolEnc_get_var_bits(conc_bool_enc(), var);
        for (ListIter_ptr it = NodeList_get_first_iter(bits); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            result.push_back(NodeList_get_elem_at(bits, it));
        }
        NodeList_destroy(bits);
        return result;
    }

    // A random selection of the model's predicates and mirrors added to a new manager.
    // Without scalar_bits only Boolean variables are mirrored.
    void choose_precision(const EngineModel& model, unsigned seed, bool scalar_bits = true) {
        fresh_manager();
        // The sequence of mt19937 is fixed by the C++ standard, so a seed names the same precision
        // on any platform and a failing label can be reproduced. A seed may also select no
        // predicate or no mirror, which the engines have to handle too.
        std::mt19937 random(seed);
        for (const char* text : model.predicates) {
            if (random() % 2 == 0) {
                AbstractionMgr_add_predicate(mgr(), expr(text));
            }
        }
        for (const char* text : model.mirrors) {
            for (node_ptr bit : mirror_nodes(text)) {
                bool scalar = node_get_type(bit) == BIT;
                // The draw stands first in the condition, so one number is used up per bit even
                // when scalar bits are barred. The same seed therefore picks the same predicates
                // and the same Boolean mirrors with scalar_bits on or off; swapping the operands
                // would end that.
                if (random() % 3 == 0 && (scalar_bits || !scalar)) {
                    AbstractionMgr_add_mirror(mgr(), bit);
                }
            }
        }
    }

    // Gives the variable of that index or its negation, as a new reference that the caller frees
    // with the same manager. In the negative case the reference to the plain variable is dropped
    // here, since only the negation is handed out.
    bdd_ptr literal(DDMgr_ptr dd, int index, bool value) {
        bdd_ptr var = bdd_new_var_with_index(dd, index);
        if (value) {
            return var;
        }
        bdd_ptr neg = bdd_not(dd, var);
        bdd_free(dd, var);
        return neg;
    }

    // The exact abstraction of the concrete BDD FSM (no frozen variables) by enumeration of the
    // state-bit assignments: expected initial states and transitions in the abstract environment.
    // Every assignment of the bits is a concrete state, whether or not its code is the one the
    // encoding's mask picks for its value: a value with several codes (a range that does not
    // fill its bits) is abstracted through each, as the engines read the Boolean encoding, so a
    // mirrored bit that a value leaves free takes both values.
    void exact_abstraction(bdd_ptr* init, bdd_ptr* trans, node_ptr phi = nullptr,
                           bdd_ptr* phi_abs = nullptr) {
        BddEnc_ptr enc = conc_enc();
        DDMgr_ptr dd = conc_dd();
        auto fsm = (BddFsm_ptr)BrannocEnv_get_value(env, ENV_BDD_FSM);
        std::vector<int> bits;
        bdd_ptr state_cube = BddEnc_get_state_vars_cube(enc);
        // A cube of positive literals is a chain: the then-branch leads to the next variable until
        // the constant is reached. The order in which indices are collected fixes the numbering
        // used below, where bit k of a state number s is the value of variable bits[k].
        for (bdd_ptr walk = state_cube; !bdd_isleaf(walk); walk = bdd_then(dd, walk)) {
            bits.push_back(bdd_index(dd, walk));
        }
        // The work grows with the square of the number of states: 8 bits already mean 256 states
        // and 65536 pairs for the transitions.
        ASSERT_LE(bits.size(), 8u);
        bdd_ptr input_cube = BddEnc_get_input_vars_cube(enc);
        // The conjunction of two cubes is the cube of both variable sets. Next-state variables are
        // left out of it on purpose, because the image computed below must still depend on them.
        bdd_ptr quantify = bdd_and(dd, state_cube, input_cube);
        bdd_ptr invar = BddFsm_get_state_constraints(fsm);
        bdd_ptr r_init = BddFsm_get_init(fsm);
        // An initial state must also satisfy the state constraints, which the FSM keeps apart from
        // its initial condition. In the second model both x = 0 and x = 2 pass INVAR x != 3, so
        // both remain.
        bdd_and_accumulate(dd, &r_init, invar);
        bdd_ptr r_trans = BddTrans_get_monolithic_bdd(BddFsm_get_trans(fsm));
        bdd_ptr input = BddFsm_get_input_constraints(fsm);
        bdd_ptr input_mask = BddEnc_get_input_vars_mask_bdd(enc);
        bdd_ptr next_invar = BddEnc_state_var_to_next_state_var(enc, invar);
        for (bdd_ptr f : {invar, input, input_mask, next_invar}) {
            // The bare transition relation is narrowed by the constraints on the source state, the
            // input and the target state. The last matters in the second model: from x = 2 the
            // increment leads to 3, which INVAR excludes, so only the step to 0 with d true is
            // left.
            bdd_and_accumulate(dd, &r_trans, f);
        }

        // Per concrete state: its minterm, next-state minterm and abstract cube.
        size_t count = (size_t)1 << bits.size();
        // Four arrays share the index s. The first two hold BDDs of the concrete manager, the last
        // two BDDs of the abstract one, and they are freed accordingly at the end.
        std::vector<bdd_ptr> states(count);
        std::vector<bdd_ptr> next_states(count);
        std::vector<bdd_ptr> cubes(count);
        std::vector<bdd_ptr> next_cubes(count);
        std::vector<std::pair<bdd_ptr, int>> preds;
        BiMap_ptr map = abstractionmgr_get_predicates_map(mgr());
        BiMapIter iter;
        for (BiMap_gen_iter(map, &iter); !BiMap_iter_is_end(map, &iter); BiMap_iter_next(&iter)) {
            // Pairs the concrete meaning of a predicate with the index of the abstract variable
            // that stands for it. The index lookup needs the abstract variables in the abstract
            // encoding, so this function has to run between make and unmake.
            preds.emplace_back(
                BddEnc_expr_to_bdd(enc, BiMap_iter_get_domain_element(map, &iter), nullptr),
                BddEnc_get_var_index_from_name(abs_enc(),
                                               BiMap_iter_get_codomain_element(map, &iter)));
        }
        NodeList_ptr mirrors = abstractionmgr_get_mirrors(mgr());
        for (size_t s = 0; s < count; ++s) {
            states[s] = bdd_true(dd);
            cubes[s] = bdd_true(abs_dd());
            for (size_t k = 0; k < bits.size(); ++k) {
                // Reads the state number as a bit vector: s = 5 is binary 101, so bits[0] and
                // bits[2] are true and the others false.
                bool value = ((s >> k) & 1) != 0;
                bdd_ptr lit = literal(dd, bits[k], value);
                bdd_and_accumulate(dd, &states[s], lit);
                bdd_free(dd, lit);
                node_ptr name = BddEnc_get_var_name_from_index(enc, bits[k]);
                // A mirrored bit keeps its value under its abstract name; a bit that is not
                // mirrored leaves no literal in the cube. States that differ only in such bits,
                // and agree on the predicates, therefore share one abstract cube.
                if (NodeList_belongs_to(mirrors, name)) {
                    node_ptr abs_name = BiMap_get(abstractionmgr_get_mirrors_map(mgr()), name);
                    bdd_ptr abs_lit = literal(
                        abs_dd(), BddEnc_get_var_index_from_name(abs_enc(), abs_name), value);
                    bdd_and_accumulate(abs_dd(), &cubes[s], abs_lit);
                    bdd_free(abs_dd(), abs_lit);
                }
            }
            for (auto& pred : preds) {
                // states[s] fixes the state bits completely, so its meet with a predicate over
                // state variables is either the minterm itself or false. Testing for non-emptiness
                // thus evaluates the predicate in this state.
                bdd_ptr meet = bdd_and(dd, states[s], pred.first);
                bdd_ptr abs_lit = literal(abs_dd(), pred.second, bdd_isnot_false(dd, meet) != 0);
                bdd_free(dd, meet);
                bdd_and_accumulate(abs_dd(), &cubes[s], abs_lit);
                bdd_free(abs_dd(), abs_lit);
            }
            // Both minterm and cube are shifted to next-state variables once per state, so that
            // the pair loop below can use them as targets without translating them again.
            next_states[s] = BddEnc_state_var_to_next_state_var(enc, states[s]);
            next_cubes[s] = BddEnc_state_var_to_next_state_var(abs_enc(), cubes[s]);
        }

        *init = bdd_false(abs_dd());
        *trans = bdd_false(abs_dd());
        if (phi != nullptr) {
            // Over every state: no state constraint restricts an expression.
            bdd_ptr phi_bdd = BddEnc_expr_to_bdd(enc, phi, nullptr);
            *phi_abs = bdd_false(abs_dd());
            // The existential reading: a cube is included as soon as one of its states satisfies
            // phi. If x = 0 satisfies phi and x = 1 does not, but both have the same cube, that
            // cube still belongs to the result.
            for (size_t s = 0; s < count; ++s) {
                bdd_ptr meet = bdd_and(dd, states[s], phi_bdd);
                if (bdd_isnot_false(dd, meet)) {
                    bdd_or_accumulate(abs_dd(), phi_abs, cubes[s]);
                }
                bdd_free(dd, meet);
            }
            bdd_free(dd, phi_bdd);
        }
        for (size_t s = 0; s < count; ++s) {
            bdd_ptr start = bdd_and(dd, states[s], r_init);
            if (bdd_isnot_false(dd, start)) {
                bdd_or_accumulate(abs_dd(), init, cubes[s]);
            }
            bdd_free(dd, start);
            // Conjoins the relation with one source state and quantifies current state and input
            // away in the same step. What remains is a function of the next-state bits alone: the
            // successors of s under some permitted input.
            bdd_ptr successors = bdd_and_abstract(dd, r_trans, states[s], quantify);
            for (size_t t = 0; t < count; ++t) {
                bdd_ptr meet = bdd_and(dd, successors, next_states[t]);
                // A non-empty meet means that t is a successor of s. The abstract step then joins
                // the cube of s over current variables with the cube of t over next ones, and many
                // concrete pairs may add the same step.
                if (bdd_isnot_false(dd, meet)) {
                    bdd_ptr step = bdd_and(abs_dd(), cubes[s], next_cubes[t]);
                    bdd_or_accumulate(abs_dd(), trans, step);
                    bdd_free(abs_dd(), step);
                }
                bdd_free(dd, meet);
            }
            bdd_free(dd, successors);
        }
        for (size_t s = 0; s < count; ++s) {
            bdd_free(dd, states[s]);
            bdd_free(dd, next_states[s]);
            bdd_free(abs_dd(), cubes[s]);
            bdd_free(abs_dd(), next_cubes[s]);
        }
        for (auto& pred : preds) {
            bdd_free(dd, pred.first);
        }
        // The FSM, transition and encoder getters used above hand out references of their own, so
        // these are released here along with the BDDs built from them. The two or three results
        // stay alive and pass to the caller.
        for (bdd_ptr f : {state_cube, input_cube, quantify, invar, r_init, r_trans, input,
                          input_mask, next_invar}) {
            bdd_free(dd, f);
        }
    }

    // Turns an abstract BDD into readable text for failure messages. The printer returns a heap
    // string, which is copied before MMfree releases it.
    std::string shown(bdd_ptr f) {
        node_ptr e = BddEnc_bdd_to_expr(abs_enc(), f);
        char* t = sprint_node((MasterPrinter_ptr)BrannocEnv_get_value(abs_env(), ENV_WFF_PRINTER), e);
        std::string result = t;
        MMfree(t);
        return result;
    }

    // The BDD restricted to valid encodings of the abstract state (both times for transitions).
    bdd_ptr masked(bdd_ptr f, bool with_next) {
        // Applying the same mask to the engine's result and to the expected one keeps assignments
        // that encode no abstract state from counting as a difference. The argument keeps its
        // reference; the result is a new one that the caller must free.
        bdd_ptr mask = BddEnc_get_state_frozen_vars_mask_bdd(abs_enc());
        bdd_ptr result = bdd_and(abs_dd(), f, mask);
        if (with_next) {
            bdd_ptr next_mask = BddEnc_state_var_to_next_state_var(abs_enc(), mask);
            bdd_and_accumulate(abs_dd(), &result, next_mask);
            bdd_free(abs_dd(), next_mask);
        }
        bdd_free(abs_dd(), mask);
        return result;
    }

    // Makes the abstract model with the engine and compares it with the enumeration.
    void expect_exact(AbstractionOpts options, const std::string& label) {
        // The order of steps matters: set the output mask, make the model, read its FSM, compare,
        // free the BDDs, unmake. The unmake at the end lets the same manager be made again, as the
        // hybrid test does once per setting.
        AbstractionMgr_set_output_mask(mgr(), ABSTRACTION_OUTPUT_BDD);
        ASSERT_EQ(0, AbstractionMgr_make(mgr(), options)) << label;
        auto fsm = (BddFsm_ptr)BrannocEnv_get_value(abs_env(), ENV_BDD_FSM);
        bdd_ptr init = BddFsm_get_init(fsm);
        bdd_ptr trans = BddTrans_get_monolithic_bdd(BddFsm_get_trans(fsm));
        bdd_ptr want_init = nullptr;
        bdd_ptr want_trans = nullptr;
        // Called while the model is made, since the enumeration looks up the indices of abstract
        // variables in the abstract encoding.
        exact_abstraction(&want_init, &want_trans);
        bdd_ptr got[2] = {masked(init, false), masked(trans, true)};
        bdd_ptr want[2] = {masked(want_init, false), masked(want_trans, true)};
        std::string precision;
        // Collects the chosen predicates and mirrors as text, because the label holds only the
        // model, the seed or setting and the engine, not the precision these lead to.
        for (NodeList_ptr list : {abstractionmgr_get_predicates(mgr()), abstractionmgr_get_mirrors(mgr())}) {
            for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it); it = ListIter_get_next(it)) {
                char* t = sprint_node((MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER), NodeList_get_elem_at(list, it));
                precision += std::string(t) + "; ";
                MMfree(t);
            }
        }
        // Within one manager equal functions share one node, so comparing the pointers compares
        // the functions. This holds because expected and computed BDDs were both built in
        // abs_dd().
        EXPECT_EQ(want[0], got[0]) << precision << label << " INIT: " << shown(want[0]) << " / " << shown(got[0]);
        EXPECT_EQ(want[1], got[1]) << label << " TRANS: " << shown(want[1]) << " / " << shown(got[1]);
        for (bdd_ptr f : {init, trans, want_init, want_trans, got[0], got[1], want[0], want[1]}) {
            bdd_free(abs_dd(), f);
        }
        EXPECT_EQ(0, AbstractionMgr_unmake(mgr()));
    }

    // Besides filling the options this sets the input mask of the current manager: the BDD engine
    // reads the BDD model, the others the symbolic expressions. Call it after fresh_manager or
    // choose_precision, otherwise the mask is set on a manager that is about to be replaced.
    AbstractionOpts engine_options(int engine, int algorithm) {
        AbstractionOpts options = Abstraction_get_default(opts);
        options.engine = engine;
        options.zent.engine = algorithm;
        AbstractionMgr_set_input_mask(mgr(), engine == ABSTRACTION_ENGINE_BDD
                                                 ? ABSTRACTION_INPUT_BDD
                                                 : ABSTRACTION_INPUT_SEXP);
        return options;
    }

    // The SMT engine's abstraction of an expression against the enumeration, while made.
    void expect_exact_expr(int algorithm, const char* text, const std::string& label) {
        AbstractionMgr_set_output_mask(mgr(), ABSTRACTION_OUTPUT_BDD);
        // The model is made with the BDD engine merely to get the abstract variables into the
        // abstract encoding. The algorithm under test runs only in the later call on the single
        // expression.
        ASSERT_EQ(0, AbstractionMgr_make(mgr(), engine_options(ABSTRACTION_ENGINE_BDD, 0)));
        QeZentOpts zent = Abstraction_Zent_get_default(opts);
        zent.engine = algorithm;
        node_ptr phi = expr(text);
        node_ptr abs_expr = Abstraction_Zent_expr_from_expr(
            env, abs_env(), abstractionmgr_get_predicates_map(mgr()),
            abstractionmgr_get_mirrors(mgr()), phi, &zent);
        // The answer is an expression of the abstract environment, so it is encoded by the
        // abstract encoder before it can be compared with the enumeration.
        bdd_ptr got = BddEnc_expr_to_bdd(abs_enc(), abs_expr, nullptr);
        bdd_ptr init = nullptr;
        bdd_ptr trans = nullptr;
        bdd_ptr want = nullptr;
        // The enumeration computes initial states and transitions as well. They are not compared
        // here but are still references, so they are freed below with the others.
        exact_abstraction(&init, &trans, phi, &want);
        bdd_ptr got_masked = masked(got, false);
        bdd_ptr want_masked = masked(want, false);
        EXPECT_EQ(want_masked, got_masked) << label << " " << text;
        for (bdd_ptr f : {got, init, trans, want, got_masked, want_masked}) {
            bdd_free(abs_dd(), f);
        }
        EXPECT_EQ(0, AbstractionMgr_unmake(mgr()));
    }

    // The concrete table and classes hold nothing of an engine after a call.
    void expect_no_leftovers(const std::string& label) {
        // These two layers are temporary ones in the concrete symbol table, while the structural
        // and hybrid BA layers checked next would sit in the abstract table. A layer looked up in
        // the wrong table would go unnoticed, so a new engine layer belongs in the check for its
        // own table.
        for (const char* name : {ABSTRACTION_BDD_LAYER, ABSTRACTION_ZENT_LAYER}) {
            EXPECT_FALSE(SymbTable_has_layer(st, name)) << label << " " << name;
        }
        EXPECT_FALSE(SymbTable_has_layer(abs_st(), ABSTRACTION_STRUCTURAL_LAYER)) << label;
        EXPECT_FALSE(SymbTable_has_layer(abs_st(), ABSTRACTION_HYBRID_BA_LAYER)) << label;
        EXPECT_FALSE(SymbTable_has_layer(st, ABSTRACTION_HYBRID_ABSTRACT_LAYERS)) << label;
        EXPECT_TRUE(abstraction_class_layer_names(abs_st(), ABSTRACTION_STRUCTURAL_CLASS).empty())
            << label;
        // Compares with the layer names recorded before any engine ran, so a layer added to the
        // model class or lost from it shows up. The test must have filled model_class after build.
        EXPECT_EQ(model_class, abstraction_class_layer_names(st, ABSTRACTION_MODEL_CLASS))
            << label;
        // Nor does any encoding of either environment keep an engine's layer committed.
        for (BrannocEnv_ptr e : {env, abs_env()}) {
            for (const char* key : {ENV_BOOL_ENCODER, ENV_BDD_ENCODER}) {
                // An environment need not hold both encoders, in particular when no abstract model
                // has been made; a missing one has nothing to check.
                if (!BrannocEnv_has_value(e, key)) {
                    continue;
                }
                auto enc = (BaseEnc_ptr)BrannocEnv_get_value(e, key);
                for (const char* name :
                     {ABSTRACTION_BDD_LAYER, ABSTRACTION_ZENT_LAYER, ABSTRACTION_STRUCTURAL_LAYER,
                      ABSTRACTION_HYBRID_BA_LAYER, ABSTRACTION_HYBRID_ABSTRACT_LAYERS}) {
                    EXPECT_FALSE(BaseEnc_layer_occurs(enc, name))
                        << label << " " << key << " " << name;
                }
            }
        }
    }

    // Layer names of the concrete model class, taken by each test right after build. Without that
    // step expect_no_leftovers would compare against an empty list.
    std::vector<std::string> model_class;
};

// The parameter is an index into kEngineModels, so a failing test name tells which model was in
// use.
class EnginesOnModels : public EnginesTest, public ::testing::WithParamInterface<size_t> {};

// Engine and SMT algorithm.
const std::vector<std::pair<int, int>> kExactEngines = {
    {ABSTRACTION_ENGINE_BDD, 0},
    {ABSTRACTION_ENGINE_ZENT, QE_ZENT_FM},
    {ABSTRACTION_ENGINE_ZENT, QE_ZENT_LW},
    {ABSTRACTION_ENGINE_ZENT, QE_ZENT_ALLSMT},
    {ABSTRACTION_ENGINE_STRUCTURAL, 0},
};

// Runs 3 seeds times 5 engine settings, 15 comparisons per model, with a leftover check after
// each. The engines listed here must give the exact abstraction; being merely an
// over-approximation counts as a failure.
TEST_P(EnginesOnModels, EnginesEqualTheEnumeratedAbstraction) {
    size_t m = GetParam();
    build(kEngineModels[m].text);
    // A fatal assertion inside build only returns from build, so the test has to look for it and
    // stop. The collected error text is added because it tells why the model was rejected.
    if (HasFatalFailure()) {
        ADD_FAILURE() << take_errors();
        return;
    }
    model_class = abstraction_class_layer_names(st, ABSTRACTION_MODEL_CLASS);
    for (unsigned seed = 1; seed <= 3; ++seed) {
        for (auto engine : kExactEngines) {
            bool zent = engine.first == ABSTRACTION_ENGINE_ZENT;
            // The SMT encoder takes no bit of a scalar variable as an important variable.
            choose_precision(kEngineModels[m], seed + 10 * (unsigned)m, !zent);
            std::string label = "model " + std::to_string(m) + " seed " + std::to_string(seed) +
                                " engine " + std::to_string(engine.first) + "/" +
                                std::to_string(engine.second);
            // The argument is evaluated before the call, so the input mask is already set on the
            // manager that choose_precision created when expect_exact makes the model.
            expect_exact(engine_options(engine.first, engine.second), label);
            expect_no_leftovers(label);
        }
    }
}

// Tries the 16 combinations of four switches on one fixed precision per model, since the switches
// may change how the hybrid engine computes but not what it computes. The manager is kept
// throughout, so this also repeats make and unmake 16 times on it.
TEST_P(EnginesOnModels, HybridEqualsTheEnumeratedAbstractionUnderEverySetting) {
    size_t m = GetParam();
    build(kEngineModels[m].text);
    if (HasFatalFailure()) {
        ADD_FAILURE() << take_errors();
        return;
    }
    model_class = abstraction_class_layer_names(st, ABSTRACTION_MODEL_CLASS);
    choose_precision(kEngineModels[m], 3 + (unsigned)m);
    const int thresholds[] = {1, 2, 300};
    for (int bits = 0; bits < 16; ++bits) {
        // Each bit of the counter drives one switch: bits = 5, binary 0101, turns on partitioning
        // and the threshold and leaves the other two off.
        AbstractionOpts options = engine_options(ABSTRACTION_ENGINE_HYBRID, 0);
        options.hybrid.partitioning_enabled = (bits & 1) != 0;
        options.hybrid.dagostino_enabled = (bits & 2) != 0;
        options.hybrid.threshold_enabled = (bits & 4) != 0;
        options.hybrid.backjumping_enabled = (bits & 8) != 0;
        // The threshold cycles with bits % 3, independent of the switch that enables it. Among the
        // enabled cases 4 gives 2, 5 gives 300 and 6 gives 1, so each value is tried at least once
        // with the threshold in force.
        options.hybrid.threshold_value = thresholds[bits % 3];
        std::string label = "model " + std::to_string(m) + " hybrid " + std::to_string(bits);
        expect_exact(options, label);
        expect_no_leftovers(label);
    }
}

// Checks the SMT abstraction of single expressions with three algorithms. Scalar bits are kept out
// of the precision, as in the engine test above.
TEST_P(EnginesOnModels, ZentExpressionsEqualTheEnumeratedAbstraction) {
    size_t m = GetParam();
    build(kEngineModels[m].text);
    if (HasFatalFailure()) {
        ADD_FAILURE() << take_errors();
        return;
    }
    model_class = abstraction_class_layer_names(st, ABSTRACTION_MODEL_CLASS);
    choose_precision(kEngineModels[m], 7 + (unsigned)m, false);
    for (int algorithm : {QE_ZENT_FM, QE_ZENT_LW, QE_ZENT_ALLSMT}) {
        // Expressions are taken from the whole candidate list, whatever the seed chose. One that
        // is itself a chosen predicate has an abstract variable of its own; one left out has to be
        // described through the remaining predicates and mirrors, which may admit more states.
        for (const char* text : kEngineModels[m].predicates) {
            expect_exact_expr(algorithm, text, "algorithm " + std::to_string(algorithm));
        }
    }
    expect_no_leftovers("expressions");
}

// Instantiates the tests for the three table entries. A model added to kEngineModels is not run
// until its index is added here as well.
INSTANTIATE_TEST_SUITE_P(Models, EnginesOnModels, ::testing::Values(0u, 1u, 2u));

// Covers the two ends of a precision that the random choice is unlikely to hit: nothing but one
// mirror, and every variable mirrored completely.
TEST_F(EnginesTest, BddEngineEdgeCases) {
    build(kEngineModels[0].text);
    model_class = abstraction_class_layer_names(st, ABSTRACTION_MODEL_CLASS);
    AbstractionOpts options = Abstraction_get_default(opts);
    options.engine = ABSTRACTION_ENGINE_BDD;
    // No predicates: the projection onto the mirrors.
    fresh_manager();
    // The options are filled by hand here, without engine_options, so the input mask must be set
    // explicitly after each fresh_manager.
    AbstractionMgr_set_input_mask(mgr(), ABSTRACTION_INPUT_BDD);
    AbstractionMgr_add_mirror(mgr(), expr("b"));
    expect_exact(options, "no predicates");
    // Every variable mirrored: no concrete state variable is quantified.
    fresh_manager();
    AbstractionMgr_set_input_mask(mgr(), ABSTRACTION_INPUT_BDD);
    // With the bits of e mirrored too, this predicate is fully determined by the mirrors. The
    // abstract variable then has to agree with them, so a mix-up between predicate and mirror
    // would show.
    AbstractionMgr_add_predicate(mgr(), expr("e = y"));
    for (const char* name : {"b", "e", "w"}) {
        for (node_ptr bit : mirror_nodes(name)) {
            AbstractionMgr_add_mirror(mgr(), bit);
        }
    }
    expect_exact(options, "all mirrored");
    expect_no_leftovers("edge cases");
}

// Calls the BDD engine directly, without a make, to drive it into errors at two points: after it
// has set up its temporary layer, and at the attempt to create that layer.
TEST_F(EnginesTest, BddEngineLeavesNoLayerAfterAnError) {
    build(kEngineModels[1].text);
    model_class = abstraction_class_layer_names(st, ABSTRACTION_MODEL_CLASS);
    AbstractionMgr_add_predicate(mgr(), expr("x < 2"));
    AbstractionMgr_add_mirror(mgr(), expr("c"));
    auto fsm = (BddFsm_ptr)BrannocEnv_get_value(env, ENV_BDD_FSM);
    // Before a make the abstract variables are not in the abstract encoding, so porting the
    // image fails after the temporary layer has been committed everywhere.
    EXPECT_TRUE(raises([&] {
        Abstraction_Bdd_bddfsm_from_bddfsm(env, abs_env(), abstractionmgr_get_predicates_map(mgr()),
                                           abstractionmgr_get_mirrors(mgr()), fsm);
    }));
    // Discards the message of the expected error, so that it does not mix with the output of later
    // steps.
    take_errors();
    expect_no_leftovers("port error");
    // Looks for the ported abstract variable by name as well: the temporary layer must be gone
    // together with the symbols it declared, otherwise a later call would meet a name already in
    // use.
    EXPECT_FALSE(SymbTable_is_symbol_declared(
        st, e2e_port_node(abs_env(), env,
                          AbstractionMgr_get_abstract_variable(mgr(), expr("x < 2")))));
    // A layer of that name already there is a library error and stays as it was.
    SymbTable_create_layer(st, ABSTRACTION_BDD_LAYER, SYMB_LAYER_POS_DEFAULT);
    EXPECT_TRUE(raises([&] {
        Abstraction_Bdd_bddfsm_from_bddfsm(env, abs_env(), abstractionmgr_get_predicates_map(mgr()),
                                           abstractionmgr_get_mirrors(mgr()), fsm);
    }));
    take_errors();
    // The refused call must leave alone a layer that it did not create. An error path that removed
    // the layer by name without regard to who made it would fail here.
    EXPECT_TRUE(SymbTable_has_layer(st, ABSTRACTION_BDD_LAYER));
    // The planted layer belongs to the test, so the test removes it.
    SymbTable_remove_layer(st, SymbTable_get_layer(st, ABSTRACTION_BDD_LAYER));
}

} // namespace

namespace {

// Checks which algorithms report their progress at verbosity 1, then that an algorithm number
// without an implementation is refused by both entry points, the one for machines and the one for
// expressions.
TEST_F(EnginesTest, ZentEngineAlgorithmsLogAndRefuseOthers) {
    build(kEngineModels[1].text);
    model_class = abstraction_class_layer_names(st, ABSTRACTION_MODEL_CLASS);
    AbstractionMgr_add_predicate(mgr(), expr("x < 2"));
    AbstractionMgr_add_mirror(mgr(), expr("c"));
    set_option("verbose_level", "1");
    // Empties the collected output first, so that text from building the model or setting the
    // option is not searched for progress lines.
    take_errors();
    struct Row {
        int algorithm;
        bool logs;
    };
    for (Row row : {Row{QE_ZENT_FM, true}, Row{QE_ZENT_ALLSMT, false}}) {
        testing::internal::CaptureStderr();
        expect_exact(engine_options(ABSTRACTION_ENGINE_ZENT, row.algorithm), "logging");
        // Joins what went to standard error with what the fixture collected, so the check does not
        // depend on which of the two receives the messages.
        std::string log = testing::internal::GetCapturedStderr() + take_errors();
        for (const char* line : {"Computing abstract INIT\n", "Computation of abstract INIT done\n",
                                 "Computing abstract TRANS\n",
                                 "Computation of abstract TRANS done\n"}) {
            // The comparison works both ways: the four lines must appear for the algorithm that
            // logs and must be absent for the one that does not.
            EXPECT_EQ(row.logs, log.find(line) != std::string::npos) << row.algorithm << line;
        }
    }
    set_option("verbose_level", "0");
    // Another algorithm is an internal error, after which nothing of the engine remains.
    auto fsm = (SexpFsm_ptr)BrannocEnv_get_value(env, ENV_SEXP_FSM);
    QeZentOpts zent = Abstraction_Zent_get_default(opts);
    // A number that selects none of the algorithms; the expected report is the one for reaching
    // invalid code.
    zent.engine = 3;
    EXPECT_TRUE(raises([&] {
        Abstraction_Zent_overapprox_bddfsm_from_sexpfsm(
            env, abs_env(), abstractionmgr_get_predicates_map(mgr()),
            abstractionmgr_get_mirrors(mgr()), fsm, &zent);
    }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
    expect_no_leftovers("invalid algorithm");
    // The expression entry point is tested on its own, since it could clean up after an error
    // differently from the one that builds a machine.
    EXPECT_TRUE(raises([&] {
        Abstraction_Zent_expr_from_expr(env, abs_env(), abstractionmgr_get_predicates_map(mgr()),
                                        abstractionmgr_get_mirrors(mgr()), expr("x = 1"), &zent);
    }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
    expect_no_leftovers("invalid algorithm, expression");
}

// Nothing is added to the manager, so the abstraction has no variable to speak about and can only
// be a constant: true when some assignment satisfies the formula, false when none does.
TEST_F(EnginesTest, ZentExpressionWithoutPrecisionIsItsSatisfiability) {
    build(kEngineModels[1].text);
    model_class = abstraction_class_layer_names(st, ABSTRACTION_MODEL_CLASS);
    auto abs_exprs = (ExprMgr_ptr)BrannocEnv_get_value(abs_env(), ENV_EXPR_MANAGER);
    QeZentOpts zent = Abstraction_Zent_get_default(opts);
    zent.engine = QE_ZENT_ALLSMT;
    struct Row {
        const char* text;
        bool sat;
    };
    // The first row shows that state constraints play no part: x = 3 breaks the model's INVAR and
    // still counts as satisfiable. The second contradicts itself, and the third shows that
    // formulas over next-state variables are accepted.
    for (Row row : {Row{"x = 3", true}, Row{"x = 1 & x = 2", false}, Row{"next(x) = 4", true}}) {
        node_ptr parsed = nullptr;
        ASSERT_EQ(0, Parser_ReadNextExprFromString(env, row.text, &parsed));
        // The parser wraps the expression in a node, so car takes it out. Flattening against the
        // symbol table then puts it in the form the engine call is given.
        node_ptr formula = Compile_FlattenSexp(st, car(parsed), nullptr);
        node_ptr result = Abstraction_Zent_expr_from_expr(
            env, abs_env(), abstractionmgr_get_predicates_map(mgr()),
            abstractionmgr_get_mirrors(mgr()), formula, &zent);
        // Compares nodes, so the result must be the constant itself and not just an expression
        // equivalent to it.
        EXPECT_EQ(row.sat ? ExprMgr_true(abs_exprs) : ExprMgr_false(abs_exprs), result)
            << row.text;
    }
    expect_no_leftovers("satisfiability");
}

} // namespace

namespace {

// Fixture for the order files of the hybrid engine. Its precision is fixed to the predicate e = g
// and the mirror b, and the order file contents in the tests are written for exactly this choice.
class HybridOrderTest : public EnginesTest {
protected:
    void SetUp() override {
        EnginesTest::SetUp();
        // Only the output option is registered at the start; a test that reads an order registers
        // the input option itself. The base SetUp must have run before, as this uses opts.
        OptsHandler_register_generic_option(opts, ABSTRACTION_HYBRID_OUTPUT_ORDER_FILE, "", true);
        build(kEngineModels[0].text);
        model_class = abstraction_class_layer_names(st, ABSTRACTION_MODEL_CLASS);
        AbstractionMgr_add_predicate(mgr(), expr("e = g"));
        AbstractionMgr_add_mirror(mgr(), expr("b"));
    }
    void TearDown() override {
        // Unregisters both options, whichever of them the test left registered, and does so before
        // the base TearDown while opts is still in use.
        OptsHandler_unregister_option(opts, ABSTRACTION_HYBRID_OUTPUT_ORDER_FILE);
        OptsHandler_unregister_option(opts, ABSTRACTION_HYBRID_INPUT_ORDER_FILE);
        EnginesTest::TearDown();
    }

public:
    // The hybrid engine called directly, under an error handler.
    bool hybrid_raises() {
        auto fsm = (SexpFsm_ptr)BrannocEnv_get_value(env, ENV_SEXP_FSM);
        QeHybridOpts hybrid = Qe_Hybrid_get_default();
        // The result is destroyed inside the guarded body, so this happens only when the engine
        // returns one. If it raises, control leaves the body before that line and there is no
        // machine to release.
        bool raised = raises([&] {
            BddFsm_ptr result = Abstraction_Hybrid_overapprox_bddfsm_from_sexpfsm(
                hybrid, env, abs_env(), abstractionmgr_get_predicates_map(mgr()),
                abstractionmgr_get_mirrors(mgr()), fsm);
            BddFsm_destroy(result);
        });
        take_errors();
        return raised;
    }
    // Returns the file's whole content, line breaks included. A file that cannot be opened gives
    // empty text, so a missing order file shows up as a failed search in the caller.
    std::string read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// Lets one run write its variable order, feeds that file to a second run, and then tries malformed
// files. The second run must still give the exact abstraction, as an order may affect the cost but
// not the result.
TEST_F(HybridOrderTest, OrderFilesRoundTripAndRefuseBadInput) {
    // Written at the end of the abstraction, then read back as the input order.
    std::string out = dir + "/order.txt";
    set_option(ABSTRACTION_HYBRID_OUTPUT_ORDER_FILE, out.c_str());
    expect_exact(engine_options(ABSTRACTION_ENGINE_HYBRID, 0), "writing the order");
    std::string written = read(out);
    // A line consists of two letters, a space and an expression: AA goes with a predicate and MM
    // with a mirrored variable. Both entries of the precision must appear, in whatever position.
    EXPECT_NE(std::string::npos, written.find("AA e = g\n")) << written;
    EXPECT_NE(std::string::npos, written.find("MM b\n")) << written;
    // The output option is taken away before the second run, so that the file being read is not
    // also a file to be written.
    OptsHandler_unregister_option(opts, ABSTRACTION_HYBRID_OUTPUT_ORDER_FILE);
    OptsHandler_register_generic_option(opts, ABSTRACTION_HYBRID_INPUT_ORDER_FILE, "", true);
    set_option(ABSTRACTION_HYBRID_INPUT_ORDER_FILE, out.c_str());
    expect_exact(engine_options(ABSTRACTION_ENGINE_HYBRID, 0), "reading the order");
    expect_no_leftovers("order files");

    // Each bad input file ends the call through the error manager, leaving nothing behind.
    struct Row {
        const char* name;
        const char* content; // null: no such file
    };
    // The rows break the format in different places: no file, a last line without its line feed,
    // an unknown pair of letters, a valid predicate that is not in the precision, a mirror entry
    // naming the scalar e, and an expression that does not parse.
    for (Row row : {Row{"missing", nullptr}, Row{"no_line_feed", "AA e = g"},
                    Row{"unknown_letters", "XX b\n"}, Row{"not_a_predicate", "AA e = y\n"},
                    Row{"not_boolean", "MM e\n"}, Row{"unparsable", "MM b +\n"}}) {
        std::string path = dir + "/" + row.name;
        if (row.content != nullptr) {
            std::ofstream(path) << row.content;
        }
        set_option(ABSTRACTION_HYBRID_INPUT_ORDER_FILE, path.c_str());
        EXPECT_TRUE(hybrid_raises()) << row.name;
        expect_no_leftovers(row.name);
    }
}

// Plants a symbolic link where the order file would be written and expects the engine to refuse
// it.
TEST_F(HybridOrderTest, OutputOrderFileDoesNotFollowALink) {
    std::string target = dir + "/target.txt";
    std::ofstream(target) << "kept\n";
    std::string link = dir + "/link.txt";
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    set_option(ABSTRACTION_HYBRID_OUTPUT_ORDER_FILE, link.c_str());
    EXPECT_TRUE(hybrid_raises());
    // The error alone would not be enough, since a file can be truncated when opened and the
    // failure come later. The target must still hold its old content.
    EXPECT_EQ("kept\n", read(target));
    expect_no_leftovers("planted link");
}

} // namespace

namespace {

// Before a make the abstract variables are in no abstract encoding and the abstract model's
// layers do not exist, so the engines fail part way; and a call while the engine's layer exists
// (a nested call) is refused.
TEST_F(EnginesTest, EnginesLeaveNothingAfterAnError) {
    build(kEngineModels[1].text);
    model_class = abstraction_class_layer_names(st, ABSTRACTION_MODEL_CLASS);
    AbstractionMgr_add_predicate(mgr(), expr("x < 2"));
    AbstractionMgr_add_mirror(mgr(), expr("c"));
    auto fsm = (SexpFsm_ptr)BrannocEnv_get_value(env, ENV_SEXP_FSM);
    // Taken once and used by the calls below; this stays valid because the test never replaces the
    // manager.
    BiMap_ptr preds = abstractionmgr_get_predicates_map(mgr());
    NodeList_ptr mirrors = abstractionmgr_get_mirrors(mgr());
    QeStructuralOpts structural = Abstraction_Structural_get_default(opts);
    QeHybridOpts hybrid = Qe_Hybrid_get_default();
    QeZentOpts zent = Abstraction_Zent_get_default(opts);
    zent.engine = QE_ZENT_ALLSMT;
    // One row per engine: the call, and the symbol table and name of the layer it creates for
    // itself. Table and layer must belong together, because the test plants a layer there to
    // imitate a call already in progress.
    struct Row {
        const char* name;
        std::function<void()> call;
        SymbTable_ptr table;
        const char* layer;
        bool fails_before_make;
    };
    // The lambdas capture the locals of this test by reference, so they may only be run while the
    // test body is active.
    const std::vector<Row> rows = {
        {"structural",
         [&] {
             BddFsm_destroy(Abstraction_Structural_overapprox_bddfsm_from_sexpfsm(
                 env, abs_env(), preds, mirrors, fsm, structural));
         },
         abs_st(), ABSTRACTION_STRUCTURAL_LAYER, true},
        {"hybrid",
         [&] {
             BddFsm_destroy(Abstraction_Hybrid_overapprox_bddfsm_from_sexpfsm(
                 hybrid, env, abs_env(), preds, mirrors, fsm));
         },
         abs_st(), ABSTRACTION_HYBRID_BA_LAYER, true},
        {"zent",
         [&] {
             BddFsm_destroy(Abstraction_Zent_overapprox_bddfsm_from_sexpfsm(
                 env, abs_env(), preds, mirrors, fsm, &zent));
         },
         st, ABSTRACTION_ZENT_LAYER, true},
    };
    for (const Row& row : rows) {
        if (row.fails_before_make) {
            EXPECT_TRUE(raises(row.call)) << row.name;
            std::string report = take_errors();
            if (row.table == abs_st() && std::string(row.name) == "structural") {
                // The abstract model's layers are not there to commit.
                EXPECT_NE(std::string::npos, report.find("cannot commit layer")) << report;
            }
            expect_no_leftovers(row.name);
        }
        // Can succeed only if the failed call before it removed its own layer, so planting also
        // confirms that clean-up.
        SymbLayer_ptr planted = SymbTable_create_layer(row.table, row.layer, SYMB_LAYER_POS_DEFAULT);
        EXPECT_TRUE(raises(row.call)) << row.name;
        EXPECT_NE(std::string::npos, take_errors().find("exists already")) << row.name;
        // The layer found in place belongs to someone else, here the test, and must survive the
        // refused call.
        EXPECT_TRUE(SymbTable_has_layer(row.table, row.layer)) << row.name;
        // Removed before the leftover check, which would otherwise report the test's own layer.
        SymbTable_remove_layer(row.table, planted);
        expect_no_leftovers(row.name);
    }
}

} // namespace

namespace {

// An integer bounded by INVAR: the concrete states are the values within the bounds, found and
// judged by the solver itself (each state, transition and predicate a satisfiability check).
// All-SMT, hybrid and structural give that enumeration's abstraction; the elimination
// algorithms contain it.
class IntegerEnginesTest : public EnginesTest {
public:
    // Asks whether the formula can be satisfied together with what the encoder already holds. Push
    // and pop enclose the assertion, so the queries do not influence one another. Any outcome
    // other than ZENT_SAT counts as false.
    bool sat(ZentEnc_ptr enc, node_ptr formula) {
        ZentEnc_push_backtrack_point(enc);
        ZentEnc_assert_expr(enc, formula);
        bool result = ZentEnc_solve(enc) == ZENT_SAT;
        ZentEnc_pop_backtrack_point(enc);
        return result;
    }

    // The concrete machine as the solver enumerates it: the states within the INVAR bounds, each
    // with the values of the predicates and of c; the initial ones; the transitions.
    struct Enumeration {
        // Indexed first by state, then by predicate. The state numbering is shared by the fields:
        // c[i] and initial[i] describe state i, and steps holds pairs of source and target
        // numbers.
        std::vector<std::vector<bool>> predicates;
        std::vector<bool> c;
        std::vector<bool> initial;
        std::vector<std::pair<size_t, size_t>> steps;
    };

    // Depends only on the concrete model and the predicate texts, not on the abstraction manager,
    // so one enumeration can serve several engines with the same precision.
    Enumeration enumerate(const std::vector<const char*>& predicates) {
        auto fsm = (SexpFsm_ptr)BrannocEnv_get_value(env, ENV_SEXP_FSM);
        auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
        ZentEnc_ptr enc = ZentEnc_create(conc_enc(), true);
        // The encoder starts without the model's variables. Committing the layers of the model
        // class makes them known, which has to come before the first query.
        abstraction_commit_layer_class(st, ABSTRACTION_MODEL_CLASS, BASE_ENC(enc));
        node_ptr invar = SexpFsm_get_invar(fsm);
        Enumeration result;
        std::vector<node_ptr> states;
        // The range reaches beyond the INVAR bounds on both sides, so the solver has to reject -2,
        // -1, 6 and 7 as well as the excluded 3. Left over are 0, 1, 2, 4 and 5, each with both
        // values of c, which gives the 10 states expected below.
        for (int k = -2; k <= 7; ++k) {
            for (bool c : {false, true}) {
                std::string text = "x = " + std::to_string(k) + (c ? " & c" : " & !c");
                node_ptr s = expr(text.c_str());
                if (!sat(enc, ExprMgr_and(exprs, invar, s))) {
                    continue;
                }
                std::vector<bool> values;
                for (const char* pred : predicates) {
                    // The state formula fixes x and c, so the conjunction is satisfiable exactly
                    // when the predicate is true in that state.
                    values.push_back(sat(enc, ExprMgr_and(exprs, expr(pred), s)));
                }
                states.push_back(s);
                result.predicates.push_back(values);
                result.c.push_back(c);
            }
        }
        EXPECT_EQ(10u, states.size());
        node_ptr start = ExprMgr_and(exprs, SexpFsm_get_init(fsm), invar);
        // INVAR is conjoined for the source state only. The target needs no such conjunct, because
        // targets are drawn from the list of states that already passed it.
        node_ptr step = ExprMgr_and(exprs, SexpFsm_get_trans(fsm), invar);
        for (size_t i = 0; i < states.size(); ++i) {
            result.initial.push_back(sat(enc, ExprMgr_and(exprs, start, states[i])));
            for (size_t j = 0; j < states.size(); ++j) {
                node_ptr next = ExprMgr_next(exprs, states[j], st);
                // The input d is left open, so a pair counts as a step if some value of d permits
                // it. From x = 4 there are two targets: x = 0 with d true and x = 5 with d false,
                // both with c true because 4 > 2.
                if (sat(enc, ExprMgr_and(exprs, ExprMgr_and(exprs, step, states[i]), next))) {
                    result.steps.emplace_back(i, j);
                }
            }
        }
        ZentEnc_destroy(enc);
        return result;
    }

    // The enumeration's abstraction under the manager's precision.
    void enumerated(const Enumeration& m, const std::vector<const char*>& predicates,
                    bool mirrored, bdd_ptr* init, bdd_ptr* trans) {
        // One abstract cube per concrete state, at the same index. With the predicates x < 2 and x
        // = 5 and c mirrored, the states x = 0 and x = 1 with equal c get the same cube, so their
        // steps merge.
        std::vector<bdd_ptr> cubes;
        for (size_t i = 0; i < m.c.size(); ++i) {
            bdd_ptr cube = bdd_true(abs_dd());
            for (size_t p = 0; p < predicates.size(); ++p) {
                // The abstract variable is found through the manager and its index through the
                // abstract encoding, so this must run while the model is made, with the same
                // predicates added to the manager.
                node_ptr var = AbstractionMgr_get_abstract_variable(mgr(), expr(predicates[p]));
                bdd_ptr lit = literal(abs_dd(), BddEnc_get_var_index_from_name(abs_enc(), var),
                                      m.predicates[i][p]);
                bdd_and_accumulate(abs_dd(), &cube, lit);
                bdd_free(abs_dd(), lit);
            }
            if (mirrored) {
                node_ptr mirror = BiMap_get(abstractionmgr_get_mirrors_map(mgr()), expr("c"));
                bdd_ptr lit =
                    literal(abs_dd(), BddEnc_get_var_index_from_name(abs_enc(), mirror), m.c[i]);
                bdd_and_accumulate(abs_dd(), &cube, lit);
                bdd_free(abs_dd(), lit);
            }
            cubes.push_back(cube);
        }
        *init = bdd_false(abs_dd());
        *trans = bdd_false(abs_dd());
        for (size_t i = 0; i < cubes.size(); ++i) {
            if (m.initial[i]) {
                bdd_or_accumulate(abs_dd(), init, cubes[i]);
            }
        }
        // A concrete step i to j becomes the cube of i over current variables joined with the cube
        // of j shifted to next-state variables. The relation is the union over the steps.
        for (const auto& step : m.steps) {
            bdd_ptr target = BddEnc_state_var_to_next_state_var(abs_enc(), cubes[step.second]);
            bdd_ptr both = bdd_and(abs_dd(), cubes[step.first], target);
            bdd_or_accumulate(abs_dd(), trans, both);
            bdd_free(abs_dd(), both);
            bdd_free(abs_dd(), target);
        }
        for (bdd_ptr cube : cubes) {
            bdd_free(abs_dd(), cube);
        }
    }

    // The engine's abstraction against the enumeration: equal, or containing it.
    void expect_abstraction(AbstractionOpts options, const Enumeration& m,
                            const std::vector<const char*>& predicates, bool mirrored, bool exact,
                            const std::string& label) {
        // Follows the same course as expect_exact but takes its expected result from the solver's
        // enumeration. No mask is applied here: the abstract variables stand for predicates and
        // the Boolean c.
        AbstractionMgr_set_output_mask(mgr(), ABSTRACTION_OUTPUT_BDD);
        ASSERT_EQ(0, AbstractionMgr_make(mgr(), options)) << label << take_errors();
        auto fsm = (BddFsm_ptr)BrannocEnv_get_value(abs_env(), ENV_BDD_FSM);
        bdd_ptr got[2] = {BddFsm_get_init(fsm), BddTrans_get_monolithic_bdd(BddFsm_get_trans(fsm))};
        bdd_ptr want[2] = {nullptr, nullptr};
        enumerated(m, predicates, mirrored, &want[0], &want[1]);
        for (int k = 0; k < 2; ++k) {
            const char* what = k == 0 ? " INIT: " : " TRANS: ";
            // Exact engines must match node for node. For the others the enumeration must imply
            // the computed result: they may add abstract states or steps, but losing one would
            // make the abstraction unsound.
            if (exact) {
                EXPECT_EQ(want[k], got[k]) << label << what << shown(want[k]) << " / "
                                           << shown(got[k]);
            } else {
                EXPECT_TRUE(bdd_entailed(abs_dd(), want[k], got[k]))
                    << label << what << shown(want[k]) << " / " << shown(got[k]);
            }
            bdd_free(abs_dd(), want[k]);
            bdd_free(abs_dd(), got[k]);
        }
        EXPECT_EQ(0, AbstractionMgr_unmake(mgr()));
    }
};

// An unbounded integer kept finite by INVAR. From x = 5 the next value is 0 whatever d is; from x
// = 2 with d false it would be 3, which INVAR forbids, so the only step from there goes to x = 0
// with c false.
const char* const kBoundedInteger = "MODULE main\n"
                                    "VAR\n"
                                    "  x : integer;\n"
                                    "  c : boolean;\n"
                                    "IVAR\n"
                                    "  d : boolean;\n"
                                    "INIT x = 0 | x = 2\n"
                                    "INVAR 0 <= x & x <= 5 & x != 3\n"
                                    "TRANS (next(x) = 0 <-> (d | x = 5))\n"
                                    "  & (next(x) = 0 | next(x) = x + 1) & next(c) = (x > 2)\n";

// Runs five engine settings on three precisions and compares them with one enumeration per
// precision.
TEST_F(IntegerEnginesTest, IntegersBoundedByInvar) {
    build(kBoundedInteger, false);
    if (HasFatalFailure()) {
        ADD_FAILURE() << take_errors();
        return;
    }
    model_class = abstraction_class_layer_names(st, ABSTRACTION_MODEL_CLASS);
    // The second precision has no mirror, so c enters only through the predicate c -> x > 1. The
    // third uses c as a predicate and as a mirror at once, and the two abstract variables for it
    // must then agree.
    const std::vector<std::vector<const char*>> precisions = {
        {"x < 2", "x = 5"}, {"x >= 4", "c -> x > 1"}, {"x < 2", "x = 5", "x >= 4", "c"}};
    for (size_t p = 0; p < precisions.size(); ++p) {
        const Enumeration m = enumerate(precisions[p]);
        bool mirrored = p != 1;
        struct Row {
            int engine;
            int algorithm;
            bool exact;
        };
        // The last field tells whether equality is required. The FM and LW algorithms are only
        // held to containing the enumerated abstraction on this integer model, although the finite
        // models above demand equality from them.
        for (Row row : {Row{ABSTRACTION_ENGINE_ZENT, QE_ZENT_ALLSMT, true},
                        Row{ABSTRACTION_ENGINE_ZENT, QE_ZENT_FM, false},
                        Row{ABSTRACTION_ENGINE_ZENT, QE_ZENT_LW, false},
                        Row{ABSTRACTION_ENGINE_HYBRID, 0, true},
                        Row{ABSTRACTION_ENGINE_STRUCTURAL, 0, true}}) {
            // Each engine starts with its own manager. The predicates go in before engine_options
            // is evaluated below, which then sets the input mask on this same manager.
            fresh_manager();
            for (const char* text : precisions[p]) {
                AbstractionMgr_add_predicate(mgr(), expr(text));
            }
            if (mirrored) {
                AbstractionMgr_add_mirror(mgr(), expr("c"));
            }
            std::string label = "precision " + std::to_string(p) + " engine " +
                                std::to_string(row.engine) + "/" + std::to_string(row.algorithm);
            expect_abstraction(engine_options(row.engine, row.algorithm), m, precisions[p],
                               mirrored, row.exact, label);
            expect_no_leftovers(label);
        }
    }
}

// The solver's elimination leaves an integer inside an if-then-else term where it stands: a
// library error naming it, never an answer that still depends on it.
TEST_F(IntegerEnginesTest, EliminationThatLeavesAnIntegerIsAnError) {
    // The case term puts x inside an if-then-else under an equation, the form in which the
    // elimination cannot remove it. The model differs in this from kBoundedInteger, whose
    // transitions are written as plain Boolean combinations of equations.
    build("MODULE main\n"
          "VAR x : integer;\n"
          "    c : boolean;\n"
          "INVAR 0 <= x & x <= 5\n"
          "TRANS next(x) = (case x = 5 : 0; TRUE : x + 1; esac) & next(c) = (x > 2)\n",
          false);
    model_class = abstraction_class_layer_names(st, ABSTRACTION_MODEL_CLASS);
    AbstractionMgr_add_predicate(mgr(), expr("x < 2"));
    AbstractionMgr_add_mirror(mgr(), expr("c"));
    auto fsm = (SexpFsm_ptr)BrannocEnv_get_value(env, ENV_SEXP_FSM);
    QeZentOpts zent = Abstraction_Zent_get_default(opts);
    zent.engine = QE_ZENT_FM;
    EXPECT_TRUE(raises([&] {
        BddFsm_destroy(Abstraction_Zent_overapprox_bddfsm_from_sexpfsm(
            env, abs_env(), abstractionmgr_get_predicates_map(mgr()),
            abstractionmgr_get_mirrors(mgr()), fsm, &zent));
    }));
    std::string report = take_errors();
    // The report must name the variable that remained, so that a user can tell which part of the
    // model is responsible.
    EXPECT_NE(std::string::npos,
              report.find("existential elimination left the variable x in its answer"))
        << report;
    // The error arises in the middle of the computation, when the engine's layer has been in use,
    // so the clean-up is checked here too.
    expect_no_leftovers("integer left");
}

} // namespace
