// Predicate extraction: the listed edge cases, printing, the parser line, random constraints and
// assignments whose predicates must decide them (brute force over every valuation), clusters
// against connected components computed here, and BDD verdicts with and without the static
// variable order that asks for the clusters.

#include "core/compile/PredicateExtractor.h"
#include "core/compile/compile_cmd.h"
#include "core/compile/compile_instantiation.h"
#include "core/parser/parser.h"
#include "core/prop/Prop.h"
#include "core/prop/PropDb.h"
#include "tests/core/compile/expr_gen.h"
#include "tests/support/captured_file.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Compares the predicates and variable clusters an extractor reports with listed answers and with
// answers worked out here by brute force and union-find. The fixture owns one extractor over the
// symbol table of its base class; compute() feeds it constraints, and preds() and clusters() read
// its contents back as sets of printed text, so order does not matter. Predicates pile up from one
// call of compute() to the next, so a test that wants a clean start creates the extractor anew.
// The last test leaves the fixture aside and runs whole models to compare verdicts under two
// variable orders.
class PredicateExtractorTest : public RandomModelEnv {
protected:
    void SetUp() override {
        RandomModelEnv::SetUp();
        extractor = PredicateExtractor_create(st, true);
    }
    void TearDown() override {
        PredicateExtractor_destroy(extractor);
        RandomModelEnv::TearDown();
    }

public:
    std::set<std::string> texts(Set_t set) {
        std::set<std::string> result;
        for (Set_Iterator_t i = Set_GetFirstIter(set); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
            result.insert(shown(Set_GetMember(set, i)));
        }
        return result;
    }
    std::set<std::string> preds() { return texts(PredicateExtractor_get_all_preds(extractor)); }
    std::set<std::set<std::string>> clusters() {
        std::set<std::set<std::string>> result;
        Set_t all = PredicateExtractor_get_all_clusters(extractor);
        for (Set_Iterator_t i = Set_GetFirstIter(all); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
            result.insert(texts((Set_t)Set_GetMember(all, i)));
        }
        return result;
    }
    // A failing ASSERT leaves this helper and not the test that called it, which is why the loop
    // over random constraints also looks at HasFailure().
    void compute(const std::string& text) {
        node_ptr expr = parse(text);
        ASSERT_EQ("no error",
                  error_of([&] { PredicateExtractor_compute_preds(extractor, expr); }))
            << text;
    }

    PredicateExtractor_ptr extractor = nullptr;
};

// The case rows show which branches count: b : 1 and TRUE : 2 give x = 1 and x = 2, but with b |
// TRUE as the first condition the second branch can't be reached and x = 2 disappears. A
// conjunction with FALSE, written out or through d, contributes no predicate.
TEST_F(PredicateExtractorTest, EdgeCases) {
    state_var("x", range(0, 5));
    state_var("y", range(0, 5));
    state_var("z", range(0, 5));
    define("d", "", "FALSE");
    struct Row {
        const char* constraint;
        std::set<std::string> preds;
    } rows[] = {
        {"x = 1 | y < x", {"x = 1", "y < x"}},
        {"x = case b : 1; TRUE : 2; esac", {"x = 1", "x = 2"}},
        {"x = case b | TRUE : 1; TRUE : 2; esac", {"x = 1"}},
        {"1 = 1", {}},
        // Inside a constraint: a constraint's top-level conjunction is split.
        {"b | (FALSE & (x = 1))", {}},
        {"b | (d & (x = 1))", {}},
        // The constructor folds the relation of constants; the others stay predicates.
        {"r = (c ? 1 + 1 : r)", {"r = 2", "r = r"}},
    };
    for (const Row& row : rows) {
        PredicateExtractor_destroy(extractor);
        extractor = PredicateExtractor_create(st, true);
        compute(row.constraint);
        std::set<std::string> found = preds();
        // Dropped on both sides, so the row passes whether or not the trivial r = r is reported.
        found.erase("r = r");
        std::set<std::string> expected = row.preds;
        expected.erase("r = r");
        EXPECT_EQ(expected, found) << row.constraint;
    }
    PredicateExtractor_destroy(extractor);
    extractor = PredicateExtractor_create(st, true);
    compute("x = 1 | y < x");
    EXPECT_EQ((std::set<std::set<std::string>>{{"x", "y"}}), clusters());
}

TEST_F(PredicateExtractorTest, ClustersMergeWhenAPredicateJoinsThem) {
    state_var("x", range(0, 5));
    state_var("y", range(0, 5));
    state_var("z", range(0, 5));
    state_var("w", range(0, 5));
    // x = y and z = 3 share no variable and give two clusters. y = z then touches both, so they
    // become one, and x and z lead to the same set object.
    compute("x = y");
    compute("z = 3");
    EXPECT_EQ((std::set<std::set<std::string>>{{"x", "y"}, {"z"}}), clusters());
    EXPECT_EQ(nullptr, PredicateExtractor_get_var_cluster(extractor, qname("w")));
    compute("y = z");
    EXPECT_EQ((std::set<std::set<std::string>>{{"x", "y", "z"}}), clusters());
    Set_t cluster = PredicateExtractor_get_var_cluster(extractor, qname("x"));
    ASSERT_NE(nullptr, cluster);
    EXPECT_EQ(cluster, PredicateExtractor_get_var_cluster(extractor, qname("z")));
    EXPECT_EQ((std::set<std::string>{"x = y", "z = 3", "y = z"}),
              texts(PredicateExtractor_get_preds_of_a_cluster(extractor, cluster)));
    // A predicate without variables joins no cluster.
    EXPECT_EQ(nullptr, PredicateExtractor_get_var_cluster(extractor, qname("w")));
}

TEST_F(PredicateExtractorTest, RotationsTakeTheRowOfShifts) {
    // The rotations are built as nodes and reached through defines. The cluster must hold the
    // variables behind them, u4 from both predicates and k2 from the amount of rr, and not the
    // names rl and rr.
    define_node("rl", "", find(LROTATE, parse("u4"), parse("1")));
    define_node("rr", "", find(RROTATE, parse("u4"), parse("k2")));
    compute("rl = 0ub4_0001 | rr < u4");
    EXPECT_EQ(2u, preds().size());
    EXPECT_EQ((std::set<std::set<std::string>>{{"u4", "k2"}}), clusters());
}

TEST_F(PredicateExtractorTest, ParserLineIsRestoredOnEveryWayOut) {
    state_var("x", range(0, 5));
    node_ptr well_typed = parse("x = 1");
    node_ptr ill_typed = parse("x + TRUE = 1");
    // Both texts are parsed first, so the parser cannot move the line set here. The number 7 must
    // survive a normal return and also the error raised for x + TRUE.
    EntryPoints_set_yylineno(7);
    PredicateExtractor_compute_preds(extractor, well_typed);
    EXPECT_EQ(7, EntryPoints_get_yylineno());
    EXPECT_NE("no error",
              error_of([&] { PredicateExtractor_compute_preds(extractor, ill_typed); }));
    EXPECT_EQ(7, EntryPoints_get_yylineno());
    // The setter takes no environment, so the line is put back to keep 7 from reaching later
    // tests.
    EntryPoints_set_yylineno(0);
}

TEST_F(PredicateExtractorTest, Printing) {
    state_var("x", range(0, 5));
    state_var("y", range(0, 5));
    compute("x = 1 & y = 2");
    test_support::CapturedFile only_preds;
    PredicateExtractor_print(extractor, only_preds.get(), true, false);
    EXPECT_EQ("\nPredicates are :\n-------------------------------\n\n   x = 1\n   y = 2"
              "\n------------------------------------\n",
              only_preds.text());
    // Only the first cluster is written, numbered 0.
    test_support::CapturedFile both;
    PredicateExtractor_print(extractor, both.get(), true, true);
    EXPECT_EQ("\n--------------------------------------------------\n---- Cluster 0 \n \t [\n"
              " \t   x : {0, 1, 2, 3, 4, 5}\n \t ]\n \t Predicates for Cluster 0\n \t (\n \t   x = 1\n"
              " \t )\n\n",
              both.text());
    test_support::CapturedFile none;
    EXPECT_NE(std::string::npos,
              error_of([&] { PredicateExtractor_print(extractor, none.get(), false, false); })
                  .find("Function PredicateExtractor_print needs at least one of "
                        "printPredicates and printClusters to be true."));
}

// Two valuations that agree on the Boolean variables and on every predicate's truth give the
// expression the same value; undefined values (a division by zero) are left out.
TEST_F(PredicateExtractorTest, RandomConstraintsAreDecidedByTheirPredicates) {
    ExprGen gen(2718u, [this](bool left, std::string operand, std::string amount) {
        return rotation(left, operand, amount);
    });
    int checked = 0;
    for (int attempt = 0; attempt < 800 && checked < 150 && !HasFailure(); ++attempt) {
        node_ptr expr = nullptr;
        std::string text;
        switch (attempt % 4) {
        case 0:
            text = "u2 := " + gen.word({2, false}, 3);
            expr = find(EQDEF, parse("u2"), parse(gen.word({2, false}, 3)));
            break;
        case 1:
            text = "next(r) := " + gen.integer(3);
            expr = find(EQDEF, parse("next(r)"), parse(gen.integer(3)));
            break;
        default:
            text = gen.boolean(3);
            expr = parse(text);
        }
        if (expr == nullptr || (node_get_type(expr) == EQDEF && cdr(expr) == nullptr)) {
            continue;
        }
        // A new extractor for each expression keeps predicates of earlier ones out of the
        // signature, where they would split valuations further and could hide a missing predicate.
        PredicateExtractor_ptr local = PredicateExtractor_create(st, false);
        node_ptr flat = nullptr;
        std::string error = error_of([&] {
            PredicateExtractor_compute_preds(local, expr);
            flat = Compile_FlattenSexpExpandDefine(st, expr, nullptr);
        });
        if (error != "no error") {
            // A rejected assignment (a type mismatch) is no input of the extractor.
            PredicateExtractor_destroy(local);
            continue;
        }
        std::vector<node_ptr> predicates;
        Set_t all = PredicateExtractor_get_all_preds(local);
        for (Set_Iterator_t i = Set_GetFirstIter(all); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
            predicates.push_back(
                Compile_FlattenSexpExpandDefine(st, Set_GetMember(all, i), nullptr));
        }
        PredicateExtractor_destroy(local);
        std::vector<node_ptr> vars;
        collect_vars(flat, false, &vars);
        // Ten bits mean at most 1024 valuations to try; larger expressions are skipped and not
        // counted.
        if (bit_count(vars) > 10) {
            continue;
        }
        ++checked;
        // Maps each signature to the first value seen with it. For x = 1 | y < x, the valuations x
        // = 1, y = 3 and x = 1, y = 4 both have the signature true, false and must both give TRUE.
        // Were y < x missing, x = 2 with y = 0 and x = 2 with y = 5 would share a signature and
        // disagree.
        std::map<std::vector<node_ptr>, node_ptr> seen;
        for (const Assignment& values : assignments(vars)) {
            node_ptr value = eval3(flat, values);
            if (value == nullptr) {
                continue;
            }
            std::vector<node_ptr> signature;
            for (node_ptr var : vars) {
                // The type is looked up on the plain variable but the value under var, so v and
                // next(v) are separate entries.
                node_ptr plain = node_get_type(var) == NEXT ? car(var) : var;
                if (SymbType_is_boolean(SymbTable_get_var_type(st, plain))) {
                    signature.push_back(values.at(var));
                }
            }
            for (node_ptr predicate : predicates) {
                signature.push_back(eval3(predicate, values));
            }
            auto known = seen.emplace(signature, value);
            if (known.first->second != value) {
                ADD_FAILURE() << text << ": two valuations alike on " << predicates.size()
                              << " predicates give " << shown(known.first->second) << " and "
                              << shown(value);
                break;
            }
        }
    }
    // Guards against a run in which most attempts were skipped and little was tested.
    EXPECT_GT(checked, 100);
}

// Union-find over the variables of every predicate, with next(v) read as v.
TEST_F(PredicateExtractorTest, ClustersAreTheConnectedComponentsOfThePredicates) {
    ExprGen gen(1618u, [this](bool left, std::string operand, std::string amount) {
        return rotation(left, operand, amount);
    });
    // The extractor is kept across the rounds, so its clusters grow and merge. The comparison runs
    // at rounds 7, 15, 23, 31 and 39, after 8 to 40 constraints.
    for (int round = 0; round < 40 && !HasFailure(); ++round) {
        compute(gen.boolean(2));
        if (round % 8 != 7) {
            continue;
        }
        std::map<node_ptr, node_ptr> parent;
        // Follows parents up to the variable that is its own parent, shortening the path on the
        // way. A variable has to be entered in the map first, as the loop below does, because
        // operator[] would otherwise add a null parent.
        std::function<node_ptr(node_ptr)> root = [&](node_ptr v) {
            return parent[v] == v ? v : parent[v] = root(parent[v]);
        };
        Set_t all = PredicateExtractor_get_all_preds(extractor);
        for (Set_Iterator_t i = Set_GetFirstIter(all); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
            std::vector<node_ptr> vars;
            collect_vars(Compile_FlattenSexpExpandDefine(st, Set_GetMember(all, i), nullptr),
                         false, &vars);
            // Each further variable is joined to the first one of its predicate, which links them
            // all. A predicate without variables adds nothing.
            node_ptr first = nullptr;
            for (node_ptr var : vars) {
                node_ptr plain = node_get_type(var) == NEXT ? car(var) : var;
                if (parent.count(plain) == 0) {
                    parent[plain] = plain;
                }
                if (first == nullptr) {
                    first = plain;
                } else {
                    parent[root(plain)] = root(first);
                }
            }
        }
        std::map<node_ptr, std::set<std::string>> components;
        // root() may rewrite parents during this loop, but it changes the values of existing keys
        // and adds none, which leaves the iterators of a std::map valid.
        for (auto& entry : parent) {
            components[root(entry.first)].insert(shown(entry.first));
        }
        std::set<std::set<std::string>> expected;
        for (auto& entry : components) {
            expected.insert(entry.second);
        }
        EXPECT_EQ(expected, clusters()) << "after " << round + 1 << " constraints";
    }
}

// The verdicts of every property of a model, read from a file, with the given static order.
std::vector<std::string> verdicts(const std::string& path, const char* heuristics) {
    // Every call builds and destroys its own environment, so no symbol table, order or verdict
    // carries over between the two heuristics.
    BrannocCore_init_data();
    BrannocEnv_ptr env = BrannocEnv_create();
    BrannocCore_init(env, nullptr, 0);
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    test_support::CapturedFile output;
    StreamMgr_set_output_stream(streams, output.release());
    // Has to be in place before the variables are encoded below, since the static order is settled
    // there.
    OptsHandler_set_option_value(opts, "bdd_static_order_heuristics", heuristics);
    std::vector<std::string> result;
    EXPECT_EQ(0, Parser_read_model(env, path.c_str()));
    EXPECT_EQ(0, CompileFlatten_flatten_smv(env, true, false));
    EXPECT_EQ(0, Compile_encode_variables(env, nullptr, false));
    EXPECT_EQ(0, Compile_build_model(env, -1));
    auto db = (PropDb_ptr)BrannocEnv_get_value(env, ENV_PROP_DB);
    PropDb_verify_all(db);
    for (int i = 0; i < PropDb_get_size(db); ++i) {
        Prop_ptr prop = PropDb_get_prop_at_index(db, i);
        result.emplace_back(Prop_get_status(prop) == Prop_True ? "true" : "false");
    }
    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
    return result;
}

TEST(PredicateExtractorOrder, BasicOrderGivesTheVerdictsOfNoOrder) {
    // The properties have mixed verdicts. a.v climbs to 5 and then drops to 5 >> 1 = 2; b.v climbs
    // while a.full holds and drops from 2 to 1, so it never reaches 3. b.v = 2 lasts one step,
    // right after a.full, when a.v is already 2, so a.full & b.full is unreachable and the EF
    // property is false while the others hold.
    const std::string words_model = R"(MODULE cell(input, limit)
VAR v : unsigned word[3];
DEFINE full := v = limit;
ASSIGN
  init(v) := 0ud3_0;
  next(v) := case input & !full : v + 0ud3_1; full : v >> 1; TRUE : v; esac;
MODULE main
IVAR go : boolean;
VAR
  a : cell(go, 0ud3_5);
  b : cell(a.full, 0ud3_2);
  k : 0..4;
  s : {idle, busy};
ASSIGN
  init(k) := 0;
  next(k) := case k < 4 & s = busy : k + 1; k = 4 : 0; TRUE : k; esac;
  init(s) := idle;
  next(s) := case k = 4 : idle; go : busy; TRUE : s; esac;
INVARSPEC a.v <= 0ud3_5
INVARSPEC b.v != 0ud3_3
SPEC AG (k = 4 -> AX s = idle)
SPEC EF (a.full & b.full)
LTLSPEC G (s = busy -> F k = 0)
)";
    // mkdtemp() writes the chosen name over the X's, so this has to be a writable array.
    char dir_pattern[] = "/tmp/predicate_extractor_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir_pattern));
    const std::string path = std::string(dir_pattern) + "/words.smv";
    {
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, file);
        std::fputs(words_model.c_str(), file);
        std::fclose(file);
    }
    const std::string data = std::string(TARNWICK_TEST_DATA) + "/brannoc/";
    for (const std::string& model : {data + "counter.smv", data + "mutex.smv", path}) {
        std::vector<std::string> none = verdicts(model, "none");
        // Two empty lists would compare equal, so a model that yields no verdicts must fail here.
        EXPECT_FALSE(none.empty()) << model;
        EXPECT_EQ(none, verdicts(model, "basic")) << model;
    }
    // rmdir() removes a directory only when it is empty, so the file goes first.
    std::remove(path.c_str());
    rmdir(dir_pattern);
}

} // namespace
