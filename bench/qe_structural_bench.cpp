// Structural quantifier elimination against the all-SMT projection on abstraction problems of a
// predicate table: each problem ties Boolean predicate variables to linear integer predicates
// over current and next values and projects onto the predicate variables. Every engine's BDD is
// checked against the all-SMT one.
//   qe_structural_bench [rounds [letters]]
#include "addons/src/addons/qe/qe.h"
#include "addons/src/addons/qe/qe_utils.h"
#include "addons/src/addons/zentrov/zentrov.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/dd/VarsHandler.h"
#include "core/dd/dd.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/parser/parser.h"
#include "core/set/set.h"
#include "core/utils/entry_points.h"
#include "core/utils/ustring.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// CPU seconds of the process: steadier than the wall clock on a shared machine.
double cpu_seconds() {
    return (double)std::clock() / CLOCKS_PER_SEC;
}

// Booleanisation test until the compiler registers its own: finite variables only.
bool finite_variable(SymbTable_ptr table, node_ptr var, bool words, hash_ptr) {
    // Names that are not variables are turned down first, so the type is asked for only where
    // there is a variable.
    if (!SymbTable_is_symbol_var(table, var)) {
        return false;
    }
    SymbType_ptr type = SymbTable_get_var_type(table, var);
    // Word variables pass only when words is false. The integers x, y and z match none of these
    // cases and give false.
    return SymbType_is_boolean(type) || SymbType_is_enum(type) ||
           (!words && SymbType_is_word(type));
}

// Predicates over the counters; a problem relates them before and after one step.
const char* const PREDICATES[] = {"x > 0", "y > x", "z = x + y", "x < 5", "y + z <= 3", "x = y"};
// Must equal the number of entries in PREDICATES, since the loops below index the table up to it.
const int PREDICATE_COUNT = 6;
// Each step fixes the next value of all three counters, and its guards cover both cases, so every
// current state has exactly one successor. The third takes x = 5, y = 2, z = 0 to x = 3, y = 2, z
// = 7.
const char* const STEPS[] = {
    "next(x) = x + 1 & next(y) = y & next(z) = z",
    "next(x) = y & next(y) = x & (z > 0 -> next(z) = z - 1) & (z <= 0 -> next(z) = z)",
    "(x > y -> next(x) = x - y) & (x <= y -> next(x) = x) & next(y) = y & next(z) = x + y",
};

// A formula as text, with the names of the variables that its projection keeps.
struct Problem {
    std::string text;
    std::vector<std::string> important;
};

// Region over some current predicates, the step, and the equivalences of the next predicates.
std::vector<Problem> problems() {
    std::vector<Problem> result;
    for (const char* step : STEPS) {
        // Four regions for each of the three steps make twelve problems.
        for (int region = 0; region < 4; ++region) {
            Problem p;
            p.text = "(" + std::string(step) + ")";
            for (int i = 0; i < PREDICATE_COUNT; ++i) {
                std::string name = "q" + std::to_string(i);
                p.text += " & (" + name + " <-> (" + PREDICATES[i] + "))";
                std::string next = "nq" + std::to_string(i);
                std::string moved = PREDICATES[i];
                std::string shifted;
                // Replacing single characters is enough because x, y and z occur in the predicates
                // only as variable names: "z = x + y" becomes "next(z) = next(x) + next(y)". A
                // predicate with a longer word containing one of these letters would be broken up.
                for (char c : moved) {
                    if (c == 'x' || c == 'y' || c == 'z') {
                        shifted += std::string("next(") + c + ")";
                    } else {
                        shifted += c;
                    }
                }
                p.text += " & (" + next + " <-> (" + shifted + "))";
                // Only the nq names are kept; the q variables and the counters are projected away.
                p.important.push_back(next);
            }
            // The region: a cube over the current predicates.
            for (int i = 0; i < PREDICATE_COUNT; ++i) {
                // Bit 0 of region selects the even predicates and bit 1 the odd ones, so region 0
                // adds nothing. Region 1 gives q0 & !q2 & q4, and region 2 gives !q1 & q3 & q5.
                // Region 3 takes all six, among them y > x and x = y together, so its formula is
                // unsatisfiable and covers the empty result.
                if ((region >> (i % 2)) & 1) {
                    p.text += std::string(" & ") + ((i + region) % 3 == 0 ? "!" : "") + "q" +
                              std::to_string(i);
                }
            }
            result.push_back(p);
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    BrannocCore_init_data();
    BrannocEnv_ptr env = BrannocEnv_create();
    BrannocCore_init(env, nullptr, 0);
    // A test that is already registered is left in place.
    if (EntryPoints_compile().Compile_is_expr_booleanizable == nullptr) {
        EntryPoints_compile().Compile_is_expr_booleanizable = finite_variable;
    }
    auto st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    auto strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    // Equal text yields the same shared node, so the names put into the important sets below are
    // the very nodes declared in the layer.
    auto name = [&](const std::string& text) {
        node_ptr atom = NodeMgr_find_node(
            nodes, ATOM, (node_ptr)UStringMgr_find_string(strings, text.c_str()), nullptr);
        return NodeMgr_find_node(nodes, DOT, nullptr, atom);
    };
    SymbLayer_ptr layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
    for (int i = 0; i < PREDICATE_COUNT; ++i) {
        SymbLayer_declare_state_var(layer, name("q" + std::to_string(i)),
                                    SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
        SymbLayer_declare_state_var(layer, name("nq" + std::to_string(i)),
                                    SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
    }
    for (const char* v : {"x", "y", "z"}) {
        SymbLayer_declare_state_var(layer, name(v),
                                    SymbType_create(env, SYMB_TYPE_INTEGER, nullptr));
    }
    BoolEnc_ptr bool_enc = BoolEnc_create(st);
    auto handler = (VarsHandler_ptr)BrannocEnv_get_value(env, ENV_DD_VARS_HANDLER);
    // The BDD encoder is built on the Boolean one, which therefore has to outlive it.
    BddEnc_ptr bdd_enc = BddEnc_create(st, bool_enc, handler, nullptr);
    BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
    BaseEnc_commit_layer(BASE_ENC(bdd_enc), "model");
    if (!SymbTable_layer_class_exists(st, QE_LAYERS_CLASS)) {
        SymbTable_create_layer_class(st, QE_LAYERS_CLASS);
    }
    SymbTable_layer_add_to_class(st, "model", QE_LAYERS_CLASS);
    // The previous encoder is remembered so that it can be put back before this one is destroyed.
    void* saved = BrannocEnv_set_or_replace_value(env, ENV_BDD_ENCODER, bdd_enc);
    Zentrov_init_opt(env);
    Qe_init(env);
    DDMgr_ptr dd = BddEnc_get_dd_manager(bdd_enc);

    std::vector<node_ptr> formulas;
    std::vector<Set_t> importants;
    for (const Problem& p : problems()) {
        node_ptr tree = nullptr;
        if (Parser_ReadNextExprFromString(env, p.text.c_str(), &tree) != 0) {
            std::fprintf(stderr, "does not parse: %s\n", p.text.c_str());
            return 1;
        }
        // The parser returns the expression inside a wrapper; car and then cdr reach the
        // expression itself.
        formulas.push_back(Compile_FlattenSexp(st, cdr(car(tree)), nullptr));
        Set_t important = Set_MakeEmpty();
        for (const std::string& v : p.important) {
            // The set returned by the call replaces the old one, so the result must be assigned
            // back.
            important = Set_AddMember(important, (Set_Element_t)name(v));
        }
        importants.push_back(important);
    }

    std::vector<bdd_ptr> expected;
    double start = cpu_seconds();
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < formulas.size(); ++i) {
            bdd_ptr b = Qe_Zent_allsmt(Qe_Zent_get_default(opts), env, importants[i], formulas[i]);
            // The first round's BDDs are kept as the reference until the end, and their references
            // keep the nodes alive for the comparisons below. Later rounds only add time, so their
            // results are released at once.
            if (r == 0) {
                expected.push_back(b);
            } else {
                bdd_free(dd, b);
            }
        }
    }
    double zent_s = cpu_seconds() - start;
    std::printf("%zu problems (%d predicates, next state projected), %d rounds\n", formulas.size(),
                PREDICATE_COUNT, rounds);
    std::printf("%-34s %9.1f ms CPU\n", "all-SMT projection", zent_s * 1e3);

    int mismatches = 0;
    std::vector<const char*> letter_sets = {"", "A", "AB", "AL", "ABDGC"};
    if (argc > 2) {
        letter_sets = {argv[2]};
    }
    for (bool low_level : {false, true}) {
        for (const char* letters : letter_sets) {
            // Options start from the defaults for every configuration, so letters of one set do
            // not carry over to the next. The low-level flag is set after the letters are read and
            // so has the last word.
            QeStructuralOpts o = Qe_Structural_get_default(opts);
            Qe_Structural_read_opts(&o, letters);
            o.low_level_enabled = low_level;
            start = cpu_seconds();
            for (int r = 0; r < rounds; ++r) {
                for (size_t i = 0; i < formulas.size(); ++i) {
                    bdd_ptr b = Qe_Structural_allsmt(env, importants[i], formulas[i], o);
                    // Comparing pointers is enough: within one manager and variable order, equal
                    // functions have the same BDD node.
                    if (b != expected[i]) {
                        // Counted in every round and configuration, so one problem that differs
                        // throughout three rounds adds 3 for each configuration.
                        ++mismatches;
                    }
                    bdd_free(dd, b);
                }
            }
            double s = cpu_seconds() - start;
            std::string label =
                std::string(low_level ? "low-level" : "regular") + " \"" + letters + "\"";
            std::printf("%-34s %9.1f ms CPU  (ratio to all-SMT %.2f)\n", label.c_str(), s * 1e3,
                        s / zent_s);
        }
    }
    std::printf("mismatches against all-SMT: %d\n", mismatches);

    // Teardown runs backwards through the setup: the BDDs go while their manager still exists, the
    // environment gets its former encoder back before bdd_enc is destroyed, and the environment
    // itself goes last.
    for (bdd_ptr b : expected) {
        bdd_free(dd, b);
    }
    for (Set_t s : importants) {
        Set_ReleaseSet(s);
    }
    Qe_quit(env);
    SymbTable_layer_remove_from_class(st, "model", QE_LAYERS_CLASS);
    BrannocEnv_set_or_replace_value(env, ENV_BDD_ENCODER, saved);
    BddEnc_destroy(bdd_enc);
    BoolEnc_destroy(bool_enc);
    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
    return mismatches == 0 ? 0 : 1;
}
