#include "addons/src/addons/zentrov/models/zent_models.h"
#include "core/set/set.h"
#include "core/utils/entry_points.h"
#include "core/wff/expr_mgr.h"
#include "tests/addons/zentrov/enc/zent_enc_env.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using ZentModels = ZentEncEnv;

// A recording stand-in of the trace entry points: steps of (symbol -> value).
struct RecordedTrace {
    NodeList_ptr symbols;
    std::vector<std::map<node_ptr, node_ptr>> steps;
    std::string description;
    int type;
};
std::vector<RecordedTrace*> traces;

Trace_ptr record_create(SymbTable_ptr, const char* description, int type, NodeList_ptr symbols,
                        bool) {
    auto t = new RecordedTrace{NodeList_copy(symbols), {{}}, description, type};
    traces.push_back(t);
    return (Trace_ptr)t;
}
NodeList_ptr record_symbols(Trace_ptr trace) {
    return ((RecordedTrace*)trace)->symbols;
}
TraceIter record_first(Trace_ptr) {
    return (TraceIter)(intptr_t)1;
}
TraceIter record_append(Trace_ptr trace) {
    auto t = (RecordedTrace*)trace;
    t->steps.emplace_back();
    return (TraceIter)(intptr_t)t->steps.size();
}
bool record_put(Trace_ptr trace, TraceIter step, node_ptr symbol, node_ptr value) {
    ((RecordedTrace*)trace)->steps[(size_t)(intptr_t)step - 1][symbol] = value;
    return true;
}
int registered = 0;
int record_register(TraceMgr_ptr, Trace_ptr) {
    ++registered;
    return 7;
}
bool record_layer_known(TraceMgr_ptr, const char*) {
    return false;
}
int record_default_plugin(TraceMgr_ptr) {
    return 3;
}
int executed_plugin = -1;
int record_execute(TraceMgr_ptr, int plugin, int trace) {
    executed_plugin = plugin * 100 + trace;
    return 0;
}
NodeList_ptr fsm_symbols = nullptr;
NodeList_ptr record_fsm_symbols(SexpFsm_ptr) {
    return fsm_symbols;
}

class ZentModelsTraces : public ZentEncEnv {
protected:
    void SetUp() override {
        ZentEncEnv::SetUp();
        TraceEntryPoints& t = EntryPoints_trace();
        t.Trace_create = record_create;
        t.Trace_get_symbols = record_symbols;
        t.Trace_first_iter = record_first;
        t.Trace_append_step = record_append;
        t.Trace_step_put_value = record_put;
        t.TraceMgr_register_trace = record_register;
        t.TraceMgr_is_layer_registered = record_layer_known;
        t.TraceMgr_get_default_plugin = record_default_plugin;
        t.TraceMgr_execute_plugin = record_execute;
        t.SexpFsm_get_symbols_list = record_fsm_symbols;
        registered = 0;
        executed_plugin = -1;
    }
    void TearDown() override {
        for (RecordedTrace* t : traces) {
            NodeList_destroy(t->symbols);
            delete t;
        }
        traces.clear();
        EntryPoints_trace() = TraceEntryPoints{};
        ZentEncEnv::TearDown();
    }
};

TEST_F(ZentModelsTraces, EveryVariableAtEveryTimeInputsOneStepLater) {
    state_var("b", boolean());
    state_var("x", integer());
    state_var("e", symbols({"ea", "eb", "ec"}));
    input_var("i", boolean());
    ZentEnc_ptr enc = encoder();
    const int k = 2;
    ZentEnc_allocates_vars_upto_time(enc, k);
    // Values at each time fixed by the assertions.
    ExprMgr_ptr exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    const char* values[k + 1] = {"b & x = 0 & e = ea & i", "!b & x = 5 & e = eb & !i",
                                 "b & x = -3 & e = ec & i"};
    for (int t = 0; t <= k; ++t) {
        ZentEnc_assert_expr(enc, ZentEnc_expr_to_timed_expr(enc, flat(values[t]), t));
    }
    ASSERT_EQ(1, ZentEnc_solve(enc));
    NodeList_ptr symbols = NodeList_create();
    for (const char* name : {"b", "x", "e", "i"}) {
        NodeList_append(symbols, qname(name));
    }
    Trace_ptr trace = Zent_create_trace_from_zent_model(enc, symbols, 1, "sim", k);
    NodeList_destroy(symbols);
    auto recorded = (RecordedTrace*)trace;
    ASSERT_EQ((size_t)k + 1, recorded->steps.size());
    EXPECT_EQ(1, recorded->type);
    EXPECT_EQ("sim", recorded->description);
    node_ptr t_ = ExprMgr_true(exprs);
    node_ptr f_ = ExprMgr_false(exprs);
    std::vector<std::map<std::string, node_ptr>> expected = {
        {{"b", t_}, {"x", ExprMgr_number(exprs, 0)}, {"e", qname("ea")}},
        {{"b", f_}, {"x", ExprMgr_number(exprs, 5)}, {"e", qname("eb")}, {"i", t_}},
        {{"b", t_}, {"x", ExprMgr_number(exprs, -3)}, {"e", qname("ec")}, {"i", f_}},
    };
    for (int t = 0; t <= k; ++t) {
        const auto& step = recorded->steps[(size_t)t];
        EXPECT_EQ(expected[(size_t)t].size(), step.size()) << t;
        for (const auto& entry : expected[(size_t)t]) {
            auto found = step.find(qname(entry.first.c_str()));
            ASSERT_NE(found, step.end()) << entry.first << " at " << t;
            EXPECT_EQ(shown(entry.second), shown(found->second)) << entry.first << " at " << t;
        }
    }
    // Time 0 alone: one step, no input value.
    NodeList_ptr only_input = NodeList_create_from_element(qname("i"));
    auto single = (RecordedTrace*)Zent_create_trace_from_zent_model(enc, only_input, 0, "d", 0);
    NodeList_destroy(only_input);
    ASSERT_EQ(1u, single->steps.size());
    EXPECT_TRUE(single->steps[0].empty());

    std::string error =
        error_of([&] { Zent_fill_trace_from_zent_model(enc, -1, (Trace_ptr)single); });
    EXPECT_NE(std::string::npos, error.find("Negative counter-example length not allowed (-1)"))
        << error;
}

TEST_F(ZentModelsTraces, CounterexamplesAreRegisteredAndPrinted) {
    state_var("b", boolean());
    frozen_var("f", boolean());
    input_var("i", boolean());
    ZentEnc_ptr enc = encoder();
    ZentEnc_assert_expr(enc, flat("b & !f"));
    ASSERT_EQ(1, ZentEnc_solve(enc));
    take_output();
    auto trace = (RecordedTrace*)Zent_models_create_and_print_trace(enc, 1);
    EXPECT_EQ("ZENT BMC Counterexample", trace->description);
    EXPECT_EQ(0, trace->type);
    EXPECT_EQ(2, NodeList_get_length(trace->symbols)); // state and frozen variables
    EXPECT_EQ(2u, trace->steps.size());
    EXPECT_EQ("-- as demonstrated by the following execution sequence\n", take_output());
    EXPECT_EQ(1, registered);
    EXPECT_EQ(307, executed_plugin);

    fsm_symbols = NodeList_create_from_element(qname("b"));
    EXPECT_EQ(7, Zent_Bmc_Utils_extract_register_trace(nullptr, enc, 1, "bmc", 2));
    NodeList_destroy(fsm_symbols);
    fsm_symbols = nullptr;
    EXPECT_EQ(2, registered);
    ASSERT_EQ(2u, traces.size());
    EXPECT_EQ("bmc", traces[1]->description);
    EXPECT_EQ(3u, traces[1]->steps.size());
}

TEST_F(ZentModels, EnumerationsCollectCubes) {
    state_var("b", boolean());
    state_var("c", boolean());
    state_var("x", integer());
    ZentEnc_ptr enc = encoder();
    ZentEnc_assert_expr(enc, flat("(b -> c) & (c <-> x > 2)"));
    NodeList_ptr vars = NodeList_create();
    NodeList_append(vars, qname("b"));
    NodeList_append(vars, qname("c"));
    // The solver blocks each model it reports: every enumeration runs on its own backtrack point.
    ZentEnc_push_backtrack_point(enc);
    bdd_ptr models = keep(Zent_get_all_models_as_bdd_timed_var_list(enc, vars));
    ZentEnc_pop_backtrack_point(enc);
    EXPECT_EQ(to_bdd(flat("b -> c")), models);

    ZentEnc_push_backtrack_point(enc);
    node_ptr expr = Zent_get_all_models_as_expr(enc, vars, 0);
    ZentEnc_pop_backtrack_point(enc);
    EXPECT_EQ(to_bdd(flat("b -> c")), to_bdd(ZentEnc_expr_to_untimed_expr(enc, expr)))
        << shown(expr);

    NodeList_ptr timed = NodeList_create();
    NodeList_append(timed, find(NEXT, qname("b"), nullptr));
    ExprMgr_ptr exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    NodeList_append(timed, ExprMgr_attime(exprs, qname("c"), 3, st));
    ZentEnc_push_backtrack_point(enc);
    bdd_ptr free_models = keep(Zent_get_all_models_as_bdd_timed_var_list(enc, timed));
    ZentEnc_pop_backtrack_point(enc);
    EXPECT_TRUE(bdd_is_true(BddEnc_get_dd_manager(bdd_enc), free_models))
        << shown(BddEnc_bdd_to_expr(bdd_enc, free_models));

    NodeList_ptr bad = NodeList_create_from_element(flat("b & c"));
    std::string error = error_of([&] { Zent_get_all_models_as_bdd_timed_var_list(enc, bad); });
    EXPECT_NE(std::string::npos, error.find("Unknown variable type found in passed list")) << error;

    NodeList_ptr with_int = NodeList_create_from_element(qname("x"));
    (void)with_int;
    Set_t important = Set_MakeSingleton((Set_Element_t)qname("x"));
    error = error_of([&] {
        Zent_untimed_all_sat(
            enc, important, [](NodeList_ptr, void*) { return 1; }, nullptr);
    });
    EXPECT_NE(std::string::npos, error.find("all-SAT enumeration failed")) << error;
    Set_ReleaseSet(important);
    NodeList_destroy(with_int);
    NodeList_destroy(bad);
    NodeList_destroy(timed);
    NodeList_destroy(vars);
}

TEST_F(ZentModels, ValuesOfTheCurrentModel) {
    state_var("b", boolean());
    state_var("x", integer());
    state_var("e", symbols({"ea", "eb", "ec"}));
    ZentEnc_ptr enc = encoder();
    ZentEnc_assert_expr(enc, flat("!b & x = 4 & e = ec & next(x) = 9 & next(b)"));
    ASSERT_EQ(1, ZentEnc_solve(enc));
    EXPECT_EQ("FALSE", shown(Zent_get_timed_var_value(enc, qname("b"), 0)));
    EXPECT_EQ("4", shown(Zent_get_timed_var_value(enc, qname("x"), 0)));
    EXPECT_EQ("ec", shown(Zent_get_timed_var_value(enc, qname("e"), 0)));
    EXPECT_EQ("9", shown(Zent_get_timed_var_value(enc, find(NEXT, qname("x"), nullptr), 0)));
    NodeList_ptr vars = NodeList_create();
    NodeList_append(vars, qname("x"));
    NodeList_append(vars, find(NEXT, qname("b"), nullptr));
    EXPECT_EQ("(next(b) & x = 4)", shown(_Zent_get_assign(enc, vars)));
    NodeList_destroy(vars);
}

} // namespace
