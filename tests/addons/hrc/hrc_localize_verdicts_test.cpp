// Localised models against their originals under the BDD checker: the model localised with
// variables followed declares the cone of influence of the names, and an invariant over the names
// has the same verdict on it as on the original; without
// following, the variables read are free, so the localised model only over-approximates. The
// localised hierarchy, which shares the environment's nodes, is flattened to text and freed before
// the library is reset to load that text.

#include "addons/src/addons/hrc/hrc_localize.h"
#include "core/compile/compile_coi.h"
#include "core/hrc/HrcNode.h"
#include "core/mc/mc.h"
#include "tests/addons/hrc/localized_text.h"
#include "tests/core/mc/mc_env.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class LocalizedVerdicts : public McEnv {
public:
    // Whether the invariant holds in every reachable state of the loaded model.
    bool holds(const std::string& invariant) {
        BddFsm_ptr fsm = model_fsm;
        bdd_ptr reachable = keep(BddFsm_get_reachable_states(fsm));
        bdd_ptr sat = keep(eval_ctl_spec(fsm, bdd_enc, flat(invariant), nullptr));
        return bdd_entailed(dd, reachable, sat) != 0;
    }

    // The variables of the compiler's cone of influence of the names in the loaded model.
    std::vector<std::string> cone_variables(const std::vector<std::string>& names) {
        Set_t set = Set_MakeEmpty();
        for (const std::string& name : names) {
            set = Set_AddMember(set, (Set_Element_t)qname(name));
        }
        Set_t found = ComputeCOI(st, hierarchy, set);
        Set_ReleaseSet(set);
        std::vector<std::string> result;
        for (Set_Iterator_t it = Set_GetFirstIter(found); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr v = (node_ptr)Set_GetMember(found, it);
            if (SymbTable_is_symbol_var(st, v)) {
                result.push_back(shown(v));
            }
        }
        Set_ReleaseSet(found);
        return result;
    }

    // The flat model of the loaded hierarchy localised to the names.
    std::string localized_text(const std::vector<std::string>& names, bool follow) {
        Set_t set = Set_MakeEmpty();
        for (const std::string& name : names) {
            set = Set_AddMember(set, (Set_Element_t)qname(name));
        }
        auto root = (HrcNode_ptr)BrannocEnv_get_value(env, ENV_HRC_HIERARCHY);
        HrcNode_ptr h = hrc_localize_localize_hierarchy(root, set, follow);
        Set_ReleaseSet(set);
        EXPECT_NE(nullptr, h);
        if (h == nullptr) {
            return "";
        }
        std::string text = localized_flat_text(env, h);
        HrcNode_destroy_recur(h);
        return text;
    }
};

// Reused modules with parameters that are variables, defines of other instances and constants.
const char* const kChain = R"(
MODULE counter(en, lim)
VAR c : 0..3;
DEFINE full := c = lim;
ASSIGN
  init(c) := 0;
  next(c) := case en & !full & c < 3 : c + 1; TRUE : c; esac;
MODULE cell(input, en)
VAR v : boolean;
ASSIGN
  init(v) := FALSE;
  next(v) := en ? input : v;
MODULE main
VAR go : boolean;
    a : counter(go, 2);
    b : counter(a.full, 3);
    x : cell(go, a.full);
    y : cell(x.v, b.full);
    idle : boolean;
ASSIGN next(idle) := !idle;
)";

// Nested instances of one module, a parameter passed down two levels, an INVAR.
const char* const kNested = R"(
MODULE bit(carry)
VAR q : boolean;
ASSIGN init(q) := FALSE; next(q) := q xor carry;
DEFINE out := q & carry;
MODULE pair(carry)
VAR lo : bit(carry);
    hi : bit(lo.out);
DEFINE top := hi.out;
MODULE main
VAR tick : boolean;
    p : pair(tick);
    r : pair(p.top);
    mode : {run, halt};
ASSIGN init(mode) := run;
       next(mode) := case r.top : halt; TRUE : mode; esac;
INVAR mode = halt -> tick
)";

TEST_F(LocalizedVerdicts, InvariantsOverTheNamesKeepTheirVerdicts) {
    struct Row {
        const char* model;
        std::vector<std::string> names;
        const char* invariant;
    };
    const std::vector<Row> rows = {
        {kChain, {"a.c", "b.c"}, "b.c <= a.c"},
        {kChain, {"b.c"}, "b.c < 3"},
        {kChain, {"a.c"}, "a.c <= 2"},
        {kChain, {"y.v", "x.v"}, "y.v -> x.v"},
        {kChain, {"y.v"}, "!y.v"},
        {kChain, {"b.full", "a.c"}, "b.full -> a.c = 2"},
        {kChain, {"idle", "go"}, "idle -> go"},
        {kNested, {"r.hi.q"}, "!r.hi.q"},
        {kNested, {"p.lo.q", "p.hi.q"}, "p.hi.q -> p.lo.q"},
        {kNested, {"mode", "tick"}, "mode = halt -> tick"},
        {kNested, {"mode"}, "mode = run"},
        {kNested, {"r.top", "p.top"}, "r.top -> p.top"},
    };
    std::vector<bool> verdicts[2];
    for (const Row& row : rows) {
        SCOPED_TRACE(row.invariant);
        ASSERT_NO_FATAL_FAILURE(reload(row.model));
        bool original = holds(row.invariant);
        const std::vector<std::string> cone = cone_variables(row.names);
        const std::string texts[2] = {localized_text(row.names, false),
                                      localized_text(row.names, true)};
        for (bool follow : {true, false}) {
            const std::string& text = texts[follow ? 1 : 0];
            ASSERT_NE(std::string::npos, text.find("MODULE main")) << text;
            ASSERT_NO_FATAL_FAILURE(reload(text));
            bool localized = holds(row.invariant);
            if (follow) {
                EXPECT_EQ(original, localized) << text;
                // It declares the cone of influence of the names on the original.
                for (const std::string& v : cone) {
                    EXPECT_TRUE(SymbTable_is_symbol_var(st, qname(v))) << v << "\n" << text;
                }
            } else {
                EXPECT_TRUE(original || !localized) << text;
            }
            verdicts[follow ? 1 : 0].push_back(localized);
        }
    }
    // Both verdicts occur, and following variables decides at least one.
    for (const std::vector<bool>& v : verdicts) {
        EXPECT_NE(v.end(), std::find(v.begin(), v.end(), true));
        EXPECT_NE(v.end(), std::find(v.begin(), v.end(), false));
    }
    EXPECT_NE(verdicts[0], verdicts[1]);
}

} // namespace
