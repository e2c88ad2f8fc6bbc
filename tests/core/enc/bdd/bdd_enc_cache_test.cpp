// The BDD encoding's cache (constants, variables and evaluations), the evaluations a layer's
// symbols take with them against the dependency rule, circular definitions with caching on and off,
// the bounded memory of ADDs tested for failure leaves, and the state the encoding restores when an
// evaluation fails.

#include "tests/core/enc/bdd/bdd_enc_env.h"

#include "core/compile/dependency/FormulaDependency.h"
#include "core/set/set.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"

#include <functional>
#include <map>
#include <random>
#include <set>

namespace {

class BddEncCacheTest : public BddEncEnv {
public:
    BddEncCache_ptr cache() { return bdd_enc->cache; }
};

TEST_F(BddEncCacheTest, ConstantsCommittedByTwoLayersAreCounted) {
    constant("c");
    state_var("b", boolean());
    commit();
    SymbLayer_ptr other = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_BOTTOM);
    // The same constant declared again by a second layer.
    SymbLayer_declare_constant(other, atom("c"));
    commit("other");
    EXPECT_TRUE(BddEncCache_is_constant_encoded(cache(), atom("c")));
    remove("other");
    EXPECT_TRUE(BddEncCache_is_constant_encoded(cache(), atom("c")));
    add_ptr leaf = keep(BddEnc_constant_to_add(bdd_enc, atom("c")));
    EXPECT_EQ(atom("c"), add_get_leaf(dd, leaf));
    remove("model");
    EXPECT_FALSE(BddEncCache_is_constant_encoded(cache(), atom("c")));
    EXPECT_EQ(nullptr, BddEnc_constant_to_add(bdd_enc, atom("c")));
}

TEST_F(BddEncCacheTest, EvaluationsAreKeptOnlyWithCaching) {
    state_var("b", boolean());
    state_var("e", symbols({"v0", "v1", "v2"}));
    define("d", "", "b & e = v1");
    commit();
    node_ptr key = find(CONTEXT, nullptr, parse("b"));
    set_option("enable_sexp2bdd_caching", "0");
    BddEncCache_set_evaluation(cache(), key, BddEnc_expr_to_addarray(bdd_enc, parse("b"), nullptr));
    EXPECT_EQ(nullptr, BddEncCache_get_evaluation(cache(), key));

    set_option("enable_sexp2bdd_caching", "1");
    node_ptr d_and_b = parse("d & b");
    node_ptr e_v2 = parse("e = v2");
    to_bdd(d_and_b);
    to_bdd(e_v2);
    node_ptr d_key = qname("d");
    node_ptr with_d = find(CONTEXT, nullptr, d_and_b);
    node_ptr without_d = find(CONTEXT, nullptr, e_v2);
    for (node_ptr stored : {d_key, with_d, without_d}) {
        AddArray_ptr array = BddEncCache_get_evaluation(cache(), stored);
        ASSERT_NE(nullptr, array) << text(stored);
        AddArray_destroy(dd, array);
    }
    // Forgetting about d takes d's own entry and every expression over d.
    NodeList_ptr about = NodeList_create();
    NodeList_append(about, d_key);
    BddEncCache_clean_evaluation_about(cache(), about);
    NodeList_destroy(about);
    EXPECT_EQ(nullptr, BddEncCache_get_evaluation(cache(), d_key));
    EXPECT_EQ(nullptr, BddEncCache_get_evaluation(cache(), with_d));
    AddArray_ptr kept_array = BddEncCache_get_evaluation(cache(), without_d);
    EXPECT_NE(nullptr, kept_array);
    AddArray_destroy(dd, kept_array);
    BddEnc_clean_evaluation_cache(bdd_enc);
    EXPECT_EQ(nullptr, BddEncCache_get_evaluation(cache(), without_d));
    // The cached diagram is the one computed again.
    bdd_ptr first = to_bdd(d_and_b);
    EXPECT_EQ(first, to_bdd(d_and_b));
}

// The keys forgotten with a layer's symbols are those whose dependencies (every kind of symbol)
// meet the layer, or that are a listed symbol themselves when they have none: random expressions
// over two layers, judged key by key with Formula_GetDependenciesByType. The second layer holds
// variables of its own type, DEFINEs over either layer and a DEFINE in a context.
TEST_F(BddEncCacheTest, ForgottenEvaluationsAreThoseThatDependOnTheLayer) {
    state_var("b", boolean());
    state_var("n", range(0, 3));
    state_var("e", symbols({"v0", "v1", "v2"}));
    state_var("m.x", boolean());
    define("dm", "", "b & n > 1");
    define("m.dx", "m", "x");
    commit();
    layer = SymbTable_create_layer(st, "tableau", SYMB_LAYER_POS_DEFAULT);
    state_var("t1", boolean());
    state_var("t2", boolean());
    state_var("m.y", boolean());
    state_var("f", symbols({"w0", "w1"}));
    define("dt", "", "t1 | b");
    define("du", "", "n = 2");
    define("dd", "", "dt & !t2 | dm");
    define("m.dy", "m", "x & y");
    commit("tableau");

    const std::vector<std::string> leaves = {"b",         "t1",
                                             "t2",        "dm",
                                             "dt",        "du",
                                             "dd",        "m.dx",
                                             "m.dy",      "e = v1",
                                             "e = v0",    "e != v2",
                                             "n = 2",     "n < 3",
                                             "n >= 1",    "TRUE",
                                             "FALSE",     "next(t1)",
                                             "next(b)",   "next(e) = v1",
                                             "f = w1",    "next(f) != w0",
                                             "next(dt)",  "next(dm)",
                                             "next(m.dy)"};
    std::mt19937 random(20261229);
    std::function<std::string(int)> make = [&](int depth) -> std::string {
        if (depth == 0 || random() % 4 == 0) {
            return leaves[random() % leaves.size()];
        }
        static const char* const binary[] = {" & ", " | ", " -> ", " <-> ", " xor "};
        if (random() % 5 == 0) {
            return "!(" + make(depth - 1) + ")";
        }
        return "(" + make(depth - 1) + binary[random() % 5] + make(depth - 1) + ")";
    };
    std::vector<node_ptr> keys;
    std::set<node_ptr> seen;
    std::function<void(node_ptr)> collect = [&](node_ptr expr) {
        if (expr == nullptr || !seen.insert(expr).second) {
            return;
        }
        keys.push_back(find(CONTEXT, nullptr, expr));
        if (node_get_type(expr) != ATOM && node_get_type(expr) != NUMBER) {
            collect(car(expr));
            collect(cdr(expr));
        }
    };
    for (int i = 0; i < 300; ++i) {
        const std::string written = make(4);
        node_ptr expr = parse(written);
        ASSERT_NE(nullptr, expr);
        std::string report = error_of([&] { to_bdd(expr); });
        ASSERT_EQ("no error", report) << written;
        collect(expr);
    }
    for (const char* name : {"dm", "dt", "du", "dd", "m.dx", "m.dy"}) {
        keys.push_back(qname(name));
    }

    SymbLayer_ptr tableau = SymbTable_get_layer(st, "tableau");
    SymbLayerIter iter;
    SymbLayer_gen_iter(tableau, &iter, STT_ALL);
    NodeList_ptr symbols = SymbLayer_iter_to_list(tableau, iter);
    std::set<node_ptr> listed;
    for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        listed.insert(NodeList_get_elem_at(symbols, it));
    }
    auto depends_on_layer = [&](node_ptr key) {
        Set_t dependencies = Formula_GetDependenciesByType(
            st, key, nullptr, VFT_CNIF | VFT_DEFINE | VFT_CONSTANTS, false);
        bool about = false;
        if (Set_IsEmpty(dependencies)) {
            about = listed.count(key) != 0 || (node_get_type(key) == CONTEXT &&
                                               car(key) == nullptr && listed.count(cdr(key)) != 0);
        } else {
            for (node_ptr symbol : listed) {
                about = about || Set_IsMember(dependencies, symbol);
            }
        }
        Set_ReleaseSet(dependencies);
        return about;
    };
    std::vector<std::pair<node_ptr, bool>> cached;
    for (node_ptr key : keys) {
        AddArray_ptr array = BddEncCache_get_evaluation(cache(), key);
        if (array != nullptr) {
            AddArray_destroy(dd, array);
            cached.emplace_back(key, depends_on_layer(key));
        }
    }
    BddEncCache_clean_evaluation_about(cache(), symbols);
    NodeList_destroy(symbols);
    int forgotten = 0;
    for (const auto& entry : cached) {
        AddArray_ptr array = BddEncCache_get_evaluation(cache(), entry.first);
        EXPECT_EQ(entry.second, array == nullptr) << text(entry.first);
        if (array != nullptr) {
            AddArray_destroy(dd, array);
        } else {
            ++forgotten;
        }
    }
    // Both outcomes occur often.
    EXPECT_GT(forgotten, 100);
    EXPECT_GT((int)cached.size() - forgotten, 100);
}

TEST_F(BddEncCacheTest, CircularDefinitionsAreReportedWithCachingOnAndOff) {
    state_var("b", boolean());
    define("a1", "", "a2 & b");
    define("a2", "", "a1");
    commit();
    for (const char* caching : {"0", "1"}) {
        SCOPED_TRACE(caching);
        set_option("enable_sexp2bdd_caching", caching);
        std::string report = error_of([&] { BddEnc_expr_to_bdd(bdd_enc, parse("a1"), nullptr); });
        EXPECT_NE(std::string::npos, report.find("recursively defined: a1")) << report;
        // Nothing is left marked, and the atom stack is empty again.
        EXPECT_FALSE(BddEncCache_is_evaluating(cache(), qname("a1")));
        EXPECT_FALSE(BddEncCache_is_evaluating(cache(), qname("a2")));
        EXPECT_TRUE(ErrorMgr_io_atom_is_empty(errors));
    }
}

TEST_F(BddEncCacheTest, FailedEvaluationsRestoreWhatTheyChanged) {
    state_var("b", boolean());
    state_var("e", symbols({"v0", "v1", "v2"}));
    define("bad", "", "e = v1 & nowhere");
    commit();
    Logger_ptr logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
    int indent = Logger_get_indent_size(logger);
    node_ptr failing = parse("b | bad");
    EntryPoints_set_yylineno(17);
    set_option("verbose_level", "5");
    std::string report;
    std::string log =
        logged([&] { report = error_of([&] { BddEnc_expr_to_bdd(bdd_enc, failing, nullptr); }); });
    set_option("verbose_level", "0");
    EXPECT_NE(std::string::npos, report.find("\"nowhere\" undefined")) << report;
    EXPECT_EQ(indent, Logger_get_indent_size(logger));
    EXPECT_EQ(17, EntryPoints_get_yylineno());
    EXPECT_TRUE(ErrorMgr_io_atom_is_empty(errors));
    EXPECT_FALSE(BddEncCache_is_evaluating(cache(), qname("bad")));
    EXPECT_FALSE(bdd_enc->enforce_constant);
    EXPECT_EQ(0, bdd_enc->reorder_suspensions);
    // A constant required where a variable stands (not evaluated before): the flag is cleared
    // as well.
    BddEnc_clean_evaluation_cache(bdd_enc);
    std::string required = error_of([&] { BddEnc_eval_constant(bdd_enc, parse("e"), nullptr); });
    EXPECT_NE(std::string::npos, required.find("constant required")) << required;
    EXPECT_FALSE(bdd_enc->enforce_constant);
    // The encoding still works.
    EXPECT_EQ(to_bdd("!(e = v1) -> b"), to_bdd("e = v1 | b"));
}

// The ADDs remembered as tested for failure leaves are bounded: converting many distinct
// expressions does not keep all their diagrams alive.
TEST_F(BddEncCacheTest, TestedAddsDoNotKeepEveryConvertedDiagram) {
    input_var("w", word(12));
    commit();
    // The checker's setting: the evaluation table keeps nothing.
    set_option("enable_sexp2bdd_caching", "0");
    int before = dd_checkzeroref(dd);
    int peak = 0;
    for (int value = 0; value < 4096; ++value) {
        node_ptr predicate = find(EQUAL, qname("w"), uword((uint64_t)value, 12));
        add_ptr f = BddEnc_expr_to_add(bdd_enc, predicate, nullptr);
        add_free(dd, f);
        EXPECT_LE(bdd_enc->leaf_tested_adds->entry_count, 512);
        if (value % 256 == 255) {
            peak = std::max(peak, dd_checkzeroref(dd) - before);
        }
    }
    // Bounded, about 2500 live nodes; keeping every converted ADD gives over 8000.
    EXPECT_LT(peak, 512 * 13) << peak;
}

} // namespace

namespace {

// Evaluations stored, replaced, marked and removed in a random order (fixed seed) over a few
// thousand keys, against a map of what each key should hold; then clean_evaluation_about and
// clean_evaluation over the survivors.
TEST_F(BddEncCacheTest, EvaluationStoreFollowsAMapThroughManyChanges) {
    state_var("b", boolean());
    state_var("c", boolean());
    define("d", "", "b & c");
    commit();
    set_option("enable_sexp2bdd_caching", "1");
    add_ptr values[] = {add_true(dd), add_false(dd),
                        BddEnc_expr_to_add(bdd_enc, parse("b"), nullptr),
                        BddEnc_expr_to_add(bdd_enc, parse("c"), nullptr)};
    const int keys = 3000;
    std::vector<node_ptr> key(keys);
    for (int i = 0; i < keys; ++i) {
        // Each key is about d or about nothing: an expression over a number.
        node_ptr number = find(NUMBER, NODE_FROM_INT(i), nullptr);
        key[i] = find(CONTEXT, nullptr, i % 5 == 0 ? find(AND, qname("d"), number) : number);
    }
    std::map<node_ptr, int> expected; // -1: the mark
    std::mt19937 random(114);
    for (int step = 0; step < 20000; ++step) {
        node_ptr k = key[random() % keys];
        unsigned int action = random() % 4;
        if (action == 0) {
            BddEncCache_remove_evaluation(cache(), k);
            expected.erase(k);
        } else if (action == 1) {
            BddEncCache_set_evaluation(cache(), k, BDD_ENC_EVALUATING_MARK);
            expected[k] = -1;
        } else {
            int v = (int)(random() % 4);
            BddEncCache_set_evaluation(cache(), k, AddArray_from_add(add_dup(values[v])));
            expected[k] = v;
        }
    }
    auto check = [&](const char* when) {
        for (node_ptr k : key) {
            auto want = expected.find(k);
            AddArray_ptr got = BddEncCache_get_evaluation(cache(), k);
            if (want == expected.end()) {
                EXPECT_EQ(nullptr, got) << when;
            } else if (want->second < 0) {
                EXPECT_EQ(BDD_ENC_EVALUATING_MARK, got) << when;
                EXPECT_TRUE(BddEncCache_is_evaluating(cache(), k));
            } else {
                ASSERT_NE(nullptr, got) << when;
                ASSERT_NE(BDD_ENC_EVALUATING_MARK, got) << when;
                EXPECT_EQ(values[want->second], AddArray_get_add(got)) << when;
                AddArray_destroy(dd, got);
            }
        }
    };
    check("after the random changes");
    NodeList_ptr about = NodeList_create();
    NodeList_append(about, qname("d"));
    BddEncCache_clean_evaluation_about(cache(), about);
    NodeList_destroy(about);
    for (int i = 0; i < keys; i += 5) {
        expected.erase(key[i]);
    }
    check("after removing the evaluations about d");
    BddEncCache_clean_evaluation(cache());
    expected.clear();
    check("after cleaning");
    for (add_ptr value : values) {
        add_free(dd, value);
    }
}

} // namespace
