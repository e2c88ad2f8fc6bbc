/*
 * Loads an SMV model into the library and builds a second, brute-force account of the same model
 * to compare with. A test calls load, which leaves the flat hierarchy and the encodings in the
 * fixture, then makes library machines from them and calls explicit_model for the oracle. The
 * oracle numbers states and inputs by their position in its vectors, and its graph searches work
 * on sets of these numbers. states_of and pairs_of turn diagrams into such sets; states_bdd and
 * pairs_bdd go the other way. Machines and kept diagrams live until reset or TearDown.
 */
#ifndef TESTS_CORE_FSM_FSM_ENV_H
#define TESTS_CORE_FSM_FSM_ENV_H

// The library with a model read from SMV text, flattened and committed to the Boolean and BDD
// encodings, machines made through the environment's builder, and an explicit-state oracle: it
// evaluates the flat model's constraints and assignments itself over every legal assignment of
// the variables and enumerates states, inputs and transitions.

#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_instantiation.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/fsm/FsmBuilder.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/fsm/sexp/BoolSexpFsm.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/opt/opt.h"
#include "core/trans/bdd/BddTrans.h"
#include "core/trans/bdd/ClusterList.h"
#include "tests/core/enc/bdd/bdd_enc_env.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fsm_test {

typedef std::set<int> StateSet;
typedef std::set<std::pair<int, int>> PairSet; // (state, input)

// The explicit machine: legal assignments of the state variables (whether they satisfy INVAR or
// not) and of the input variables, with the relation of TRANS and the next assignments.
struct ExplicitModel {
    std::vector<node_ptr> state_vars;
    std::vector<node_ptr> input_vars;
    // The position in this vector is the state's number; state_bits, legal, initial, raw and the
    // inner vectors of justice are indexed by the same number.
    std::vector<std::map<node_ptr, bdd_enc_test::Value>> states;
    // One diagram assignment per state. It may be shorter than the manager's present number of
    // variables, so readers pad it.
    std::vector<std::vector<int>> state_bits;
    std::vector<std::map<node_ptr, bdd_enc_test::Value>> inputs;
    std::vector<std::vector<int>> input_bits;
    std::vector<bool> legal;   // INVAR holds
    std::vector<bool> initial; // INIT and INVAR hold
    // raw[s][i]: the targets t of TRANS from s under i, whatever INVAR says.
    std::vector<std::vector<std::vector<int>>> raw;
    std::vector<std::vector<bool>> justice; // per justice set, per state

    int state_count() const { return (int)states.size(); }
    int input_count() const { return (int)inputs.size(); }

    // Targets that satisfy INVAR, from a source that does.
    std::vector<int> successors(int s, int i) const {
        // An illegal source gives an empty result, and illegal targets are filtered here rather
        // than in raw, so every search built on this method stays inside INVAR.
        std::vector<int> result;
        if (!legal[(size_t)s]) {
            return result;
        }
        for (int t : raw[(size_t)s][(size_t)i]) {
            if (legal[(size_t)t]) {
                result.push_back(t);
            }
        }
        return result;
    }
    StateSet all_legal() const {
        StateSet result;
        for (int s = 0; s < state_count(); ++s) {
            if (legal[(size_t)s]) {
                result.insert(s);
            }
        }
        return result;
    }
    StateSet forward(const StateSet& from) const {
        // Inputs are quantified away: a target is in the result if some input leads to it. A
        // source is in it only if a transition leads there.
        StateSet result;
        for (int s : from) {
            for (int i = 0; i < input_count(); ++i) {
                for (int t : successors(s, i)) {
                    result.insert(t);
                }
            }
        }
        return result;
    }
    // Reachable states in layers: layer d holds the states within d steps.
    std::vector<StateSet> layers() const {
        std::vector<StateSet> result;
        StateSet reached;
        for (int s = 0; s < state_count(); ++s) {
            if (initial[(size_t)s]) {
                reached.insert(s);
            }
        }
        // Without an initial state there are no layers at all, not one empty layer; reachable
        // tests for this before it calls back().
        if (reached.empty()) {
            return result;
        }
        result.push_back(reached);
        while (true) {
            // Layers are cumulative, so the sets only grow and some step must add nothing. On a
            // chain 0 to 1 to 2 started in 0 the layers are {0}, {0, 1} and {0, 1, 2}; the pass
            // that finds nothing new adds no layer.
            StateSet next = reached;
            for (int t : forward(reached)) {
                next.insert(t);
            }
            if (next == reached) {
                return result;
            }
            result.push_back(next);
            reached = next;
        }
    }
    StateSet reachable() const {
        std::vector<StateSet> all = layers();
        return all.empty() ? StateSet() : all.back();
    }
    StateSet without_successors() const {
        StateSet result;
        // Only legal states are asked, since successors is empty for an illegal one and would make
        // it look like a dead end.
        for (int s : all_legal()) {
            if (forward({s}).empty()) {
                result.insert(s);
            }
        }
        return result;
    }
    // The states of strongly connected components (of the graph restricted to the given states)
    // with a cycle that meets every justice set.
    StateSet fair_cycles(const StateSet& within) const;
    // The states from which a path within the states visits every justice set infinitely often:
    // those that reach a fair cycle.
    StateSet fair(const StateSet& within) const {
        return closure(within, fair_cycles(within), false);
    }
    // The states that a fair cycle within the states leads to.
    StateSet reverse_fair(const StateSet& within) const {
        return closure(within, fair_cycles(within), true);
    }
    // The states within that reach (forward: are reached from) the seeds.
    StateSet closure(const StateSet& within, const StateSet& seeds, bool forward_direction) const;
};

inline StateSet ExplicitModel::fair_cycles(const StateSet& within) const {
    // Tarjan's components.
    int n = state_count();
    // An index of -1 marks a state not visited yet. low starts equal to the index and drops when
    // the state can get back to an earlier one that is still on the stack.
    std::vector<int> index((size_t)n, -1), low((size_t)n, 0), component((size_t)n, -1);
    std::vector<bool> on_stack((size_t)n, false);
    std::vector<int> stack;
    int counter = 0;
    int components = 0;
    std::function<void(int)> visit = [&](int v) {
        index[(size_t)v] = low[(size_t)v] = counter++;
        stack.push_back(v);
        on_stack[(size_t)v] = true;
        // Edges that leave the given set are skipped, so the components are those of the
        // restricted graph and not of the whole one.
        for (int w : forward({v})) {
            if (within.count(w) == 0) {
                continue;
            }
            if (index[(size_t)w] < 0) {
                visit(w);
                low[(size_t)v] = std::min(low[(size_t)v], low[(size_t)w]);
            } else if (on_stack[(size_t)w]) {
                // w belongs to a component that is not closed yet, so v may join it. A visited
                // state that is off the stack lies in a finished component, which cannot lead back
                // to v, and is ignored.
                low[(size_t)v] = std::min(low[(size_t)v], index[(size_t)w]);
            }
        }
        // v is the first visited state of its component and the rest lies above it on the stack.
        // With edges 0 to 1, 1 to 0 and 1 to 2, state 2 closes alone as component 0; then 1 has
        // low 0, so it does not close, and 0 pops both as component 1.
        if (low[(size_t)v] == index[(size_t)v]) {
            while (true) {
                int w = stack.back();
                stack.pop_back();
                on_stack[(size_t)w] = false;
                component[(size_t)w] = components;
                if (w == v) {
                    break;
                }
            }
            ++components;
        }
    };
    for (int s : within) {
        if (index[(size_t)s] < 0) {
            visit(s);
        }
    }
    std::vector<std::vector<int>> members((size_t)components);
    for (int s : within) {
        members[(size_t)component[(size_t)s]].push_back(s);
    }
    StateSet result;
    for (const std::vector<int>& scc : members) {
        // A single state is a cycle only if it has a transition to itself; a larger component
        // always contains one. No component is empty, so scc[0] exists.
        bool cyclic = scc.size() > 1 || forward({scc[0]}).count(scc[0]) != 0;
        // Different states may meet different justice sets, since one cycle can run through the
        // whole component. With no justice sets meets_all stays true and every cycle is fair.
        bool meets_all = true;
        for (const std::vector<bool>& set : justice) {
            bool meets = false;
            for (int s : scc) {
                meets = meets || set[(size_t)s];
            }
            meets_all = meets_all && meets;
        }
        if (cyclic && meets_all) {
            result.insert(scc.begin(), scc.end());
        }
    }
    return result;
}

inline StateSet ExplicitModel::closure(const StateSet& within, const StateSet& seeds,
                                       bool forward_direction) const {
    StateSet result = seeds;
    bool grown = true;
    // One pass may miss states because it visits them in ascending order. On the chain 0 to 1 to
    // 2, going backward from {2}, the first pass tests 0 before 1 is known and adds only 1; the
    // second adds 0, and the third adds nothing and ends the loop.
    while (grown) {
        grown = false;
        for (int s : within) {
            for (int t : forward({s})) {
                if (within.count(t) == 0) {
                    continue;
                }
                // The edge always runs from s to t; the direction decides which end must be known
                // already and which one is added.
                int from = forward_direction ? s : t;
                int to = forward_direction ? t : s;
                if (result.count(from) != 0 && result.insert(to).second) {
                    grown = true;
                }
            }
        }
    }
    return result;
}

// One setting of the transition relation: its kind and the cluster options.
struct TransSetting {
    // Only a label: FsmEnv::apply does not read it, so the caller passes the matching TransType to
    // bdd_fsm.
    const char* kind;
    int threshold;
    bool affinity;
    bool preorder;
    bool append;
    int cluster_size;

    std::string name() const {
        // A Threshold entry with threshold 10, affinity, no preorder, append and size 1000 reads
        // "Threshold threshold 10 affinity append size 1000".
        return std::string(kind) + " threshold " + std::to_string(threshold) +
               (affinity ? " affinity" : "") + (preorder ? " preorder" : "") +
               (append ? " append" : " prepend") + " size " + std::to_string(cluster_size);
    }
};

inline std::vector<TransSetting> all_trans_settings() {
    // The list has 21 settings: one Monolithic, 3 x 2 x 2 = 12 for Threshold and 2 x 2 x 2 = 8 for
    // Iwls95CP.
    std::vector<TransSetting> result = {{"Monolithic", 1000, true, false, true, 1000}};
    for (int threshold : {1, 10, 1000}) {
        for (bool affinity : {true, false}) {
            for (bool append : {true, false}) {
                result.push_back({"Threshold", threshold, affinity, false, append, 1000});
            }
        }
    }
    for (bool affinity : {true, false}) {
        for (bool preorder : {true, false}) {
            for (bool append : {true, false}) {
                result.push_back({"Iwls95CP", 1000, affinity, preorder, append, 10});
            }
        }
    }
    return result;
}

} // namespace fsm_test

class FsmEnv : public BddEncEnv {
protected:
    void SetUp() override {
        BddEncEnv::SetUp();
        // The flattener makes the model's layer itself.
        SymbTable_remove_layer(st, layer);
        layer = nullptr;
        builder = (FsmBuilder_ptr)BrannocEnv_get_value(env, ENV_FSM_BUILDER);
    }
    void TearDown() override {
        // Last made goes first, so a diagram machine goes before the expression machine it was
        // made from. This comes before the flattener and the base class are shut down, while
        // everything the machines were built on still exists.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            (*it)();
        }
        owned.clear();
        release_kept();
        CompileFlatten_quit_flattener(env);
        BddEncEnv::TearDown();
    }

public:
    // Reads, flattens and encodes the model.
    void load(const std::string& model) {
        // A failed ASSERT leaves only this method, so a test wraps the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(read_model(model));
        ASSERT_EQ(0, CompileFlatten_flatten_smv(env, false, false)) << take_errors();
        // The flattener leaves its result in the environment, so it can be fetched only after
        // flattening succeeded, and it is not this class that destroys it.
        hierarchy = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
        ASSERT_NE(nullptr, hierarchy);
        commit("model");
    }

    // Reads and flattens the model and makes encodings that commit nothing: enough for a builder
    // that refuses the model before it reads any diagram.
    void load_uncommitted(const std::string& model) {
        ASSERT_TRUE(read_model(model));
        ASSERT_EQ(0, CompileFlatten_flatten_smv(env, false, false)) << take_errors();
        hierarchy = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
        bool_enc = BoolEnc_create(st);
        bdd_enc = BddEnc_create(st, bool_enc, handler, nullptr);
    }

    // Forgets the model: machines, encodings and the library's model state go, so that another
    // model can be loaded.
    void reset() {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            (*it)();
        }
        owned.clear();
        release_kept();
        // The diagram encoding was made from the Boolean one and goes first. Either may be null if
        // loading stopped early, and clearing both lets reset run twice.
        if (bdd_enc != nullptr) {
            BddEnc_destroy(bdd_enc);
            bdd_enc = nullptr;
        }
        if (bool_enc != nullptr) {
            BoolEnc_destroy(bool_enc);
            bool_enc = nullptr;
        }
        // The remembered assignments are those of the old model and must not answer for the next
        // one.
        assignment_memo.clear();
        CompileFlatten_quit_flattener(env);
        BrannocCore_reset(env);
        // The pointers are read again because the reset may have put new managers in the
        // environment, and the helpers here use them without asking again.
        nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
        strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
        words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
        st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
        exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
        errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        dd = (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR);
        handler = (VarsHandler_ptr)BrannocEnv_get_value(env, ENV_DD_VARS_HANDLER);
        builder = (FsmBuilder_ptr)BrannocEnv_get_value(env, ENV_FSM_BUILDER);
        hierarchy = nullptr;
    }

    SexpFsm_ptr scalar_fsm() {
        SexpFsm_ptr fsm = FsmBuilder_create_scalar_sexp_fsm(builder, hierarchy,
                                                            FlatHierarchy_get_vars(hierarchy));
        // The fixture owns the machine from here on; a caller that destroyed it too would have it
        // destroyed twice.
        owned.push_back([fsm] { SexpFsm_destroy(fsm); });
        return fsm;
    }
    BoolSexpFsm_ptr boolean_fsm() {
        // The layer is looked up before it is made, so a second Boolean machine of the same model
        // shares it instead of creating the name again.
        SymbLayer_ptr det = SymbTable_get_layer(st, "det");
        if (det == nullptr) {
            det = SymbTable_create_layer(st, "det", SYMB_LAYER_POS_BOTTOM);
        }
        BoolSexpFsm_ptr fsm = FsmBuilder_create_boolean_sexp_fsm(
            builder, hierarchy, FlatHierarchy_get_vars(hierarchy), bdd_enc, det);
        owned.push_back([fsm] { BoolSexpFsm_destroy(fsm); });
        return fsm;
    }
    BddFsm_ptr bdd_fsm(SexpFsm_ptr sexp, TransType type = TRANS_TYPE_THRESHOLD) {
        BddFsm_ptr fsm = FsmBuilder_create_bdd_fsm(builder, bdd_enc, sexp, type);
        owned.push_back([fsm] { BddFsm_destroy(fsm); });
        return fsm;
    }
    void apply(const fsm_test::TransSetting& setting) {
        // Every option is written whether on or off, so nothing of a setting applied earlier
        // remains.
        set_conj_part_threshold(opts, setting.threshold);
        set_image_cluster_size(opts, setting.cluster_size);
        setting.affinity ? set_affinity(opts) : unset_affinity(opts);
        setting.preorder ? set_iwls95_preorder(opts) : unset_iwls95_preorder(opts);
        setting.append ? set_append_clusters(opts) : unset_append_clusters(opts);
    }

    // The variables of the model by kind, in the hierarchy's order.
    std::vector<node_ptr> model_vars(bool inputs) {
        std::vector<node_ptr> result;
        Set_t vars = FlatHierarchy_get_vars(hierarchy);
        for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr var = Set_GetMember(vars, it);
            // Whatever the symbol table does not call an input counts as a state variable, so the
            // two calls split the variables without gap or overlap.
            if (SymbTable_is_symbol_input_var(st, var) == inputs) {
                result.push_back(var);
            }
        }
        return result;
    }

    // The flat expression with DEFINEs expanded, for the oracle.
    node_ptr expanded_expr(node_ptr expr) {
        return Compile_FlattenSexpExpandDefine(st, expr, nullptr);
    }
    void conjuncts(node_ptr expr, std::vector<node_ptr>* out) {
        // The flattener chains constraints as AND(null, c), so a null half means no constraint and
        // adds nothing.
        if (expr == nullptr) {
            return;
        }
        // A DEFINE is expanded only after the split, so one that stands for a conjunction stays a
        // single entry; holds gives the same answer either way.
        if (node_get_type(expr) == AND) {
            conjuncts(car(expr), out);
            conjuncts(cdr(expr), out);
            return;
        }
        out->push_back(expanded_expr(expr));
    }
    bool holds(const std::vector<node_ptr>& constraints,
               const std::map<node_ptr, bdd_enc_test::Value>& values) {
        // An empty list holds, so a model without INIT and init assignments starts in every legal
        // state.
        for (node_ptr c : constraints) {
            if (!eval(c, values).b) {
                return false;
            }
        }
        return true;
    }

    // The oracle of the loaded model, built from the hierarchy's own members and assignments.
    fsm_test::ExplicitModel explicit_model() {
        using bdd_enc_test::Value;
        fsm_test::ExplicitModel m;
        m.state_vars = model_vars(false);
        m.input_vars = model_vars(true);
        for (const Assignment& a : assignments(m.state_vars, {})) {
            m.states.push_back(a.values);
            m.state_bits.push_back(a.bits);
        }
        for (const Assignment& a : assignments(m.input_vars, {})) {
            m.inputs.push_back(a.values);
            m.input_bits.push_back(a.bits);
        }
        std::vector<node_ptr> init, invar, trans;
        conjuncts(FlatHierarchy_get_init(hierarchy), &init);
        conjuncts(FlatHierarchy_get_invar(hierarchy), &invar);
        conjuncts(FlatHierarchy_get_trans(hierarchy), &trans);
        for (node_ptr var : m.state_vars) {
            node_ptr assigned = FlatHierarchy_lookup_assign(hierarchy, find(SMALLINIT, var));
            if (assigned != nullptr) {
                // init(v) := e becomes a test on the state itself, v in e. Membership rather than
                // equality admits a right side that is a set of choices; for init(c) := 0 it
                // amounts to c = 0.
                init.push_back(find(SETIN, var, expanded_expr(assigned)));
            }
            assigned = FlatHierarchy_lookup_assign(hierarchy, var);
            if (assigned != nullptr) {
                // A plain assignment binds the variable in every state, so it joins INVAR.
                invar.push_back(find(SETIN, var, expanded_expr(assigned)));
            }
            assigned = FlatHierarchy_lookup_assign(hierarchy, find(NEXT, var));
            if (assigned != nullptr) {
                // The left side is next(v), which the loop over targets below binds to the
                // target's value.
                trans.push_back(find(SETIN, find(NEXT, var), expanded_expr(assigned)));
            }
        }
        for (node_ptr list = FlatHierarchy_get_justice(hierarchy); list != nullptr;
             list = cdr(list)) {
            node_ptr p = expanded_expr(car(list));
            std::vector<bool> set;
            for (const auto& values : m.states) {
                set.push_back(eval(p, values).b);
            }
            m.justice.push_back(set);
        }
        for (const auto& values : m.states) {
            bool legal = holds(invar, values);
            m.legal.push_back(legal);
            m.initial.push_back(legal && holds(init, values));
        }
        // All rows exist before the loops, so a state without successors has empty lists rather
        // than missing ones.
        m.raw.assign(m.states.size(), std::vector<std::vector<int>>(m.inputs.size()));
        for (size_t s = 0; s < m.states.size(); ++s) {
            for (size_t i = 0; i < m.inputs.size(); ++i) {
                std::map<node_ptr, Value> values = m.states[s];
                values.insert(m.inputs[i].begin(), m.inputs[i].end());
                for (size_t t = 0; t < m.states.size(); ++t) {
                    // The next entry of every state variable is overwritten for each target, so
                    // nothing of the previous target remains. The work is states x inputs x
                    // states: a range 0..7 and a boolean with an input 0..2 take 16 x 3 x 16 = 768
                    // rounds, so models must stay small.
                    for (const auto& entry : m.states[t]) {
                        values[find(NEXT, entry.first)] = entry.second;
                    }
                    if (holds(trans, values)) {
                        m.raw[s][i].push_back((int)t);
                    }
                }
            }
        }
        return m;
    }

    // Diagram assignments: a state's, an input's, or both together.
    std::vector<int> padded(std::vector<int> bits) {
        // calculate_bdd_value gets a bare pointer, so the array needs an entry for each variable
        // of the manager, and there may be more of them now than when the assignment was made. max
        // keeps a longer vector from being cut.
        bits.resize((size_t)std::max((int)bits.size(), dd_get_size(dd)), 0);
        return bits;
    }
    std::vector<int> pair_bits(const fsm_test::ExplicitModel& m, int s, int i) {
        // Both vectors are padded first, so they can be combined position by position. Each has
        // zeros at the other's variables: 1 0 0 with 0 0 1 gives 1 0 1.
        std::vector<int> bits = padded(m.state_bits[(size_t)s]);
        std::vector<int> input = padded(m.input_bits[(size_t)i]);
        for (size_t k = 0; k < bits.size(); ++k) {
            bits[k] |= input[k];
        }
        return bits;
    }
    bool contains(bdd_ptr f, std::vector<int> bits) {
        bits = padded(bits);
        return calculate_bdd_value(dd, f, bits.data()) != 0;
    }
    fsm_test::StateSet states_of(const fsm_test::ExplicitModel& m, bdd_ptr f) {
        fsm_test::StateSet result;
        for (int s = 0; s < m.state_count(); ++s) {
            // Each state is probed with its one stored assignment, whether it is legal or not.
            if (contains(f, m.state_bits[(size_t)s])) {
                result.insert(s);
            }
        }
        return result;
    }
    fsm_test::PairSet pairs_of(const fsm_test::ExplicitModel& m, bdd_ptr f) {
        fsm_test::PairSet result;
        for (int s = 0; s < m.state_count(); ++s) {
            for (int i = 0; i < m.input_count(); ++i) {
                if (contains(f, pair_bits(m, s, i))) {
                    result.insert({s, i});
                }
            }
        }
        return result;
    }

    // The value as a constant of the model.
    node_ptr value_node(const bdd_enc_test::Value& v) {
        using bdd_enc_test::Value;
        switch (v.kind) {
        case Value::BOOL:
            return v.b ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
        case Value::INT:
            return num((int)v.i);
        case Value::SYMBOL:
            return v.symbol;
        case Value::WORD:
            // Signed words go through their signed value, since the same bits mean another number
            // there: in three bits 111 is 7 unsigned and -1 signed.
            return v.is_signed ? sword_value(v.signed_value(), v.width) : uword(v.bits, v.width);
        default:
            ADD_FAILURE() << "no constant for a set";
            return nullptr;
        }
    }
    // The set of assignments of the variables' bits that encode the values, as the encoding
    // evaluates the equalities: every encoding of a value is in it.
    bdd_ptr values_bdd(const std::map<node_ptr, bdd_enc_test::Value>& values) {
        // Starting from TRUE makes an empty map give the diagram that holds everywhere. The
        // returned reference is the caller's to free.
        node_ptr conjunction = ExprMgr_true(exprs);
        for (const auto& entry : values) {
            conjunction =
                find(AND, conjunction, find(EQUAL, entry.first, value_node(entry.second)));
        }
        return BddEnc_expr_to_bdd(bdd_enc, conjunction, nullptr);
    }
    bdd_ptr states_bdd(const fsm_test::ExplicitModel& m, const fsm_test::StateSet& set) {
        bdd_ptr result = bdd_false(dd);
        for (int s : set) {
            bdd_ptr state = values_bdd(m.states[(size_t)s]);
            bdd_or_accumulate(dd, &result, state);
            // The union no longer needs the state's own diagram, which is freed at once. The
            // result goes to keep and stays until release_kept, so callers do not free it. An
            // empty set gives the false diagram.
            bdd_free(dd, state);
        }
        return keep(result);
    }
    bdd_ptr pairs_bdd(const fsm_test::ExplicitModel& m, const fsm_test::PairSet& set) {
        bdd_ptr result = bdd_false(dd);
        for (const auto& pair : set) {
            std::map<node_ptr, bdd_enc_test::Value> values = m.states[(size_t)pair.first];
            values.insert(m.inputs[(size_t)pair.second].begin(),
                          m.inputs[(size_t)pair.second].end());
            bdd_ptr both = values_bdd(values);
            bdd_or_accumulate(dd, &result, both);
            bdd_free(dd, both);
        }
        return keep(result);
    }
    fsm_test::StateSet random_states(const fsm_test::ExplicitModel& m, std::mt19937& rng,
                                     double density) {
        // Each state is drawn on its own with this probability: 0 gives the empty set and 1 gives
        // all states, illegal ones included.
        std::bernoulli_distribution pick(density);
        fsm_test::StateSet result;
        for (int s = 0; s < m.state_count(); ++s) {
            if (pick(rng)) {
                result.insert(s);
            }
        }
        return result;
    }

    FsmBuilder_ptr builder = nullptr;
    FlatHierarchy_ptr hierarchy = nullptr;
    std::vector<std::function<void()>> owned;
};

#endif
