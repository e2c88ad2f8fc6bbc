// Formula dependencies: filters, times, DEFINEs, arrays, constants, PSL, the memo, and random
// DEFINE graphs against a search over the generator's own graph.

#include "core/compile/dependency/DependencyBase.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/utils/assoc.h"
#include "tests/core/compile/flatten_env.h"

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// Dependency sets are turned into sets of printed names, so expectations do not depend on member
// order or node addresses. The deps helpers run the query, and texts does the conversion.
class DependencyTest : public FlattenEnv {
protected:
    std::set<std::string> deps(node_ptr expr, int filter = VFT_CNIF, bool preserve = false,
                               node_ptr ctx = nullptr) {
        // The names are copied into strings before the set is released, so nothing returned to the
        // test refers to the set.
        Set_t set = Formula_GetDependenciesByType(st, expr, ctx, filter, preserve);
        std::set<std::string> result = texts(set);
        Set_ReleaseSet(set);
        return result;
    }
    std::set<std::string> deps(const std::string& text, int filter = VFT_CNIF,
                               bool preserve = false) {
        return deps(parse(text), filter, preserve);
    }
    // Members that print alike collapse into one entry, and the order is lost. A test that cares
    // about order has to walk the set itself. The set is not released here, so the caller still
    // has to do that.
    std::set<std::string> texts(Set_t set) {
        std::set<std::string> result;
        for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            result.insert(shown(Set_GetMember(set, it)));
        }
        return result;
    }
    typedef std::set<std::string> Names;
};

TEST_F(DependencyTest, FiltersAndTimes) {
    state_var("x", boolean());
    input_var("i", boolean());
    frozen_var("f", boolean());
    // The filter picks variables by where they occur, and preserve decides whether the name keeps
    // its time. For next(x), VFT_CURRENT gives nothing, VFT_NEXT gives x, and with preserve the
    // name becomes next(x). A frozen variable keeps the next wrapper too, while an input is
    // reported as plain i.
    const struct {
        const char* text;
        int filter;
        bool preserve;
        Names expected;
    } rows[] = {
        {"next(x)", VFT_CURRENT, false, {}},
        {"next(x)", VFT_NEXT, false, {"x"}},
        {"next(x)", VFT_CURRENT | VFT_NEXT, true, {"next(x)"}},
        {"next(x) & x", VFT_CURRENT | VFT_NEXT, true, {"next(x)", "x"}},
        {"next(x) & x", VFT_CURRENT, true, {"x"}},
        {"next(i)", VFT_CNIF, true, {"i"}},
        {"next(f)", VFT_CNIF, true, {"next(f)"}},
        {"x & i & f", VFT_INPUT, false, {"i"}},
        {"x & i & f", VFT_FROZEN, false, {"f"}},
        {"x & i & f", VFT_CNIF, false, {"x", "i", "f"}},
        {"x & i & f", 0, false, {}},
        {"x = 1", VFT_CNIF, false, {"x"}},
        {"case x : i; TRUE : f; esac", VFT_CNIF, false, {"x", "i", "f"}},
    };
    for (const auto& row : rows) {
        // The same text appears in several rows with different filters, so the trace carries both.
        SCOPED_TRACE(std::string(row.text) + " filter " + std::to_string(row.filter));
        EXPECT_EQ(row.expected, deps(row.text, row.filter, row.preserve));
    }
    // With preserve, an explicit time marks inputs as well, unlike next: i becomes @3{i}. Without
    // preserve the time is dropped.
    node_ptr timed = find(ATTIME, qname("x"), num(3));
    EXPECT_EQ(Names{"@3{x}"}, deps(timed, VFT_CNIF, true));
    EXPECT_EQ(Names{"x"}, deps(timed, VFT_CNIF, false));
    EXPECT_EQ(Names{"@3{i}"}, deps(find(ATTIME, qname("i"), num(3)), VFT_CNIF, true));
    // A null formula gives the empty set and not an error, as does a plain number.
    EXPECT_EQ(Names{}, deps(nullptr));
    EXPECT_EQ(Names{}, deps(num(4)));
}

TEST_F(DependencyTest, DefinesArraysConstantsAndFunctions) {
    state_var("x", boolean());
    state_var("m.y", range(0, 3));
    input_var("i", boolean());
    // The body is declared in context m, so its y stands for m.y. DEFINE d then reaches m.y
    // through m.e.
    define("m.e", "m", "y + 1");
    define("d", "", "m.e = 2 & i");
    // The declaration of a DEFINE that refers to itself goes through. The cycle is reported only
    // when its dependencies are asked for, further down.
    define("r", "", "r & x");
    constant("c");
    state_var("s", SymbType_create(env, SYMB_TYPE_ENUM, list({atom("c"), atom("other")})));
    // Both bounds are included, so the array has the three elements a[0], a[1] and a[2].
    state_array(
        "a", [this] { return boolean(); }, 0, 2);
    SymbLayer_declare_input_var(layer, qname("a2"), boolean());
    SymbLayer_declare_function(
        layer, qname("fn"), nullptr,
        SymbType_create_nfunction(
            env, NFunction_create_uninterpreted(0, nullptr, SymbTablePkg_boolean_type(env))));
    parameter("m.p", "", "x & i");
    array_define("ad", "", {"x", "i"});

    // The DEFINEs on the way are followed but not reported. With VFT_DEFINE added, the next line
    // expects d and m.e next to the variables.
    EXPECT_EQ((Names{"m.y", "i"}), deps("d"));
    EXPECT_EQ((Names{"m.y", "i", "d", "m.e"}), deps("d", VFT_CNIF | VFT_DEFINE));
    EXPECT_EQ((Names{"m.y"}), deps("m.e", VFT_CNIF));
    // The name of a whole array stands for all its elements, while a constant index, as in a[1]
    // below, narrows the result to one. The filter applies to the elements, so asking for inputs
    // gives nothing.
    EXPECT_EQ((Names{"a[0]", "a[1]", "a[2]"}), deps("a", VFT_CNIF));
    EXPECT_EQ((Names{}), deps("a", VFT_INPUT));
    EXPECT_EQ((Names{"a[1]"}), deps("a[1]", VFT_CNIF));
    // An enumeration constant is reported only when constants are asked for, and s only when
    // variables are, so the two queries on the same formula share no member.
    EXPECT_EQ((Names{"c"}), deps("s = c", VFT_CONSTANTS));
    EXPECT_EQ((Names{"s"}), deps("s = c", VFT_CNIF));
    // The parameter m.p is replaced by its actual expression x & i, which is resolved outside m.
    EXPECT_EQ((Names{"x", "i"}), deps(find(CONTEXT, qname("m"), atom("p"))));
    EXPECT_EQ((Names{"x", "i", "ad"}), deps("ad", VFT_CNIF | VFT_DEFINE));
    // Index 0 selects the element x. The other element, i, is therefore no dependency, though it
    // was one for the whole array above.
    EXPECT_EQ((Names{"x"}), deps("ad[0]", VFT_CNIF));
    // The arguments sit in a list under the call. They are searched whether or not the function's
    // own name is wanted.
    node_ptr call = find(NFUNCTION, qname("fn"), NodeMgr_cons(nodes, qname("x"), nullptr));
    EXPECT_EQ((Names{"fn", "x"}), deps(call, VFT_CNIF | VFT_FUNCTION));
    EXPECT_EQ((Names{"x"}), deps(call, VFT_CNIF));

    std::string circular = error_of([&] { deps("r"); });
    EXPECT_NE(std::string::npos, circular.find("recursively defined: r")) << circular;
    // The failed request leaves nothing behind: the same report, with one definition on the stack.
    std::string again = error_of([&] { deps("r"); });
    EXPECT_NE(std::string::npos, again.find("recursively defined: r\nin definition of r at line"))
        << again;
    // The expectation above has already found the phrase, so equal first and last positions mean
    // that it occurs exactly once. A definition left on the stack by the first failure would add a
    // second.
    EXPECT_EQ(again.find("in definition"), again.rfind("in definition")) << again;
    std::string unknown = error_of([&] { deps(find(VAR, nullptr, nullptr)); });
    EXPECT_NE(std::string::npos,
              unknown.find("\ndependency_core_get_dependencies: Reached undefined connective "
                           "(138)\n"))
        << unknown;
    // An unknown name ends in an error, not in an empty set that could pass for a formula without
    // dependencies.
    std::string undefined = error_of([&] { deps(qname("nowhere")); });
    EXPECT_NE(std::string::npos, undefined.find("Undefined symbol \"nowhere\"\n")) << undefined;
}

TEST_F(DependencyTest, PslOperators) {
    state_var("x", boolean());
    state_var("y", boolean());
    input_var("i", boolean());
    node_ptr x = atom("x");
    node_ptr y = atom("y");
    node_ptr i = atom("i");
    // The operands sit under CONS, COLON, braces and concatenations, and each variable among them
    // has to be found. The numbers of a PSL_OP_RANGE add nothing: the next_e row yields x and i
    // only. The last row puts PSL operators under AND and NOT, so a query has to cross between the
    // two families of connectives.
    const struct {
        node_ptr formula;
        Names expected;
    } rows[] = {
        {find(PSL_OP_ALWAYS, x), {"x"}},
        {find(PSL_OP_UNTIL, x, y), {"x", "y"}},
        {find(PSL_OP_SUFFIX_OVERLAP,
              find(CONS, find(PSL_OP_SERE_BRACES, find(PSL_OP_SERE_CONCAT, x, i)), y)),
         {"x", "i", "y"}},
        {find(PSL_OP_ITE, find(COLON, x, y), i), {"x", "y", "i"}},
        {find(PSL_OP_NEXT_E, x, find(COLON, find(PSL_OP_RANGE, num(1), num(2)), i)), {"x", "i"}},
        {find(PSL_OP_INFINITY), {}},
        {find(AND, find(PSL_OP_EVENTUALLY_S, x), find(NOT, find(PSL_OP_ALWAYS, i))), {"x", "i"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.expected, deps(row.formula)) << shown(row.formula);
    }
    // The message names the PSL function and not the core one, which shows where the formula was
    // turned down.
    std::string forall = error_of([&] { deps(find(PSL_OP_FORALL, x, y)); });
    EXPECT_NE(std::string::npos,
              forall.find("\ndependency_psl_get_dependencies: Reached undefined connective "
                          "(1009)\n"))
        << forall;
}

TEST_F(DependencyTest, ResultsComeFromTheMemoUntilASymbolGoes) {
    state_var("x", boolean());
    state_var("y", boolean());
    node_ptr formula = find(AND, qname("x"), qname("y"));
    // The first query computes the set and the later two are answered from the memo. Only the
    // second and third are therefore compared by address, while the first is compared by its
    // members.
    Set_t first = Formula_GetDependencies(st, formula, nullptr);
    Set_t second = Formula_GetDependencies(st, formula, nullptr);
    Set_t third = Formula_GetDependencies(st, formula, nullptr);
    EXPECT_EQ(texts(first), texts(second));
    // The memo hands out its own frozen set.
    EXPECT_TRUE(Set_IsFrozen(second));
    EXPECT_EQ(second, third);
    // Every query is paired with its own release, even though second and third are the same set.
    Set_ReleaseSet(first);
    Set_ReleaseSet(second);
    Set_ReleaseSet(third);
    // The null arguments are harmless only because the queries above have already made the table,
    // so this lookup finds it by name.
    hash_ptr memo = SymbTable_get_handled_hash_ptr(st, "fdh", nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr);
    EXPECT_LT(0, memo->entry_count);
    SymbLayer_ptr other = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(other, qname("z"), boolean());
    // The variable z has no part in the formula and lives in another layer, yet removing it is
    // expected to empty the whole memo and not just some entries.
    SymbLayer_remove_var(other, qname("z"));
    EXPECT_EQ(0, memo->entry_count);

    // Both formulas are searched and the result is the union of their dependencies.
    Set_t all = Formulae_GetDependencies(st, qname("x"), nullptr, find(NOT, qname("y")));
    EXPECT_EQ((Names{"x", "y"}), texts(all));
    Set_ReleaseSet(all);
}

// The members in the order the recursion over each connective gives them (left operand first,
// each where it is first met), on random nests of connectives sharing their operands; only the
// root of a nest is memoised, so that a conjunction of n terms keeps n + 1 memo entries, not 2n,
// each inner one a copy of what lies below it.
TEST_F(DependencyTest, NestsOfConnectivesGiveTermOrderAndMemoiseOnlyTheirRoot) {
    const int n = 200;
    for (int k = 0; k < n; ++k) {
        state_var("x" + std::to_string(k), boolean());
    }
    const auto x = [&](int k) { return qname("x" + std::to_string(k)); };
    // A vector keeps the order of the set's iterator, which is what this test is about. The helper
    // also releases the set, so callers hand over the result of a query and do not touch it again.
    const auto in_order = [&](Set_t set) {
        std::vector<std::string> members;
        for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            members.push_back(shown(Set_GetMember(set, it)));
        }
        Set_ReleaseSet(set);
        return members;
    };
    // The memo exists once a first query made it (with its own functions to free entries).
    Set_ReleaseSet(Formula_GetDependencies(st, x(0), nullptr));
    hash_ptr memo = SymbTable_get_handled_hash_ptr(st, "fdh", nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr);
    node_ptr chain = x(n - 1);
    // Building from the last variable backwards puts x0 leftmost: x0 & (x1 & (... & x199)). The
    // left operand comes first at each level, so the expected order is simply x0 to x199.
    for (int k = n - 2; k >= 0; --k) {
        chain = find(AND, x(k), chain);
    }
    // The entry for x0 is already there from the query above. The chain then adds 199 variables
    // and its root, which is 200 entries, or n. An entry for each inner conjunction would add 198
    // more.
    const int before = memo->entry_count;
    std::vector<std::string> expected;
    for (int k = 0; k < n; ++k) {
        expected.push_back("x" + std::to_string(k));
    }
    EXPECT_EQ(expected, in_order(Formula_GetDependencies(st, chain, nullptr)));
    EXPECT_EQ(before + n, memo->entry_count);

    // Each node joins two earlier ones (numbers and variables first): subterms are shared.
    const int types[] = {AND, OR, PLUS, EQUAL, LT, IFF, NOTEQUAL};
    // A fixed seed makes each run build the same terms, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<node_ptr> pool;
        for (int k = 0; k < 6; ++k) {
            pool.push_back(random() % 4 == 0 ? num(static_cast<int>(random() % 3))
                                             : x(static_cast<int>(random() % 12)));
        }
        // Operands are drawn from everything built so far, so a term can be used many times. After
        // six leaves and forty joins the pool has 46 entries, and the last one is the root that
        // gets queried.
        for (int k = 0; k < 40; ++k) {
            node_ptr left = pool[random() % pool.size()];
            node_ptr right = pool[random() % pool.size()];
            // The 7 is the length of types and has to change with it.
            pool.push_back(find(types[random() % 7], left, right));
        }
        // The recursion's order: a depth-first walk, left operand first.
        std::vector<std::string> walked;
        std::set<std::string> met;
        // Shared subterms are walked again each time they are met, and only the first sighting of
        // a variable is recorded. This plain walk uses no memo, so it is an independent reference
        // for the order.
        std::function<void(node_ptr)> walk = [&](node_ptr e) {
            if (node_get_type(e) == NUMBER) {
                return;
            }
            // A variable made by qname is a DOT node. The walk stops here, as going on would
            // descend into the parts of the name.
            if (node_get_type(e) == DOT) {
                if (met.insert(shown(e)).second) {
                    walked.push_back(shown(e));
                }
                return;
            }
            walk(car(e));
            walk(cdr(e));
        };
        walk(pool.back());
        EXPECT_EQ(walked, in_order(Formula_GetDependencies(st, pool.back(), nullptr)));
    }
}

// Random DEFINE graphs: each DEFINE's body combines variables of every kind, constants, calls,
// next(), timed expressions and earlier DEFINEs. The generator keeps its own description of every
// body and searches it for the expected answer of each filter and preserve-time setting.
class RandomDefineGraphs : public DependencyTest {
protected:
    enum Kind {
        STATE,
        INPUT,
        FROZEN,
        CONSTANT,
        NUMBER_LEAF,
        DEFINE_REF,
        NEXT_OF,
        AT_TIME,
        CALL,
        BINARY
    };
    // Leaves have no children, BINARY has two, and NEXT_OF, AT_TIME and CALL have one. The kind
    // has no default, so each branch of make has to set it.
    struct Term {
        Kind kind;
        int index = 0; // variable, constant, DEFINE or time
        std::vector<std::shared_ptr<Term>> children;
    };
    typedef std::shared_ptr<Term> TermPtr;

    std::mt19937 random{1};
    // Results run from 0 to n - 1, so n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // A body may refer only to DEFINEs with a number below defines_below. DEFINE d3, for example,
    // can use d0, d1 and d2, so the graph never has a cycle and the search ends.
    TermPtr make(int defines_below, int depth) {
        auto term = std::make_shared<Term>();
        // The first six choices are leaves. From depth 3 on only these are drawn, which limits a
        // body to three nested operators above its leaves.
        int choice = depth >= 3 ? pick(6) : pick(10);
        switch (choice) {
        case 0:
            term->kind = STATE;
            term->index = pick(3);
            break;
        case 1:
            term->kind = INPUT;
            term->index = pick(2);
            break;
        case 2:
            term->kind = FROZEN;
            term->index = pick(2);
            break;
        case 3:
            term->kind = CONSTANT;
            term->index = pick(2);
            break;
        case 4:
            term->kind = NUMBER_LEAF;
            term->index = pick(5);
            break;
        case 5:
            // The first DEFINE has no earlier one to refer to, and pick must not be called with 0,
            // so a state variable takes the place of the reference.
            if (defines_below == 0) {
                term->kind = STATE;
                term->index = pick(3);
            } else {
                term->kind = DEFINE_REF;
                term->index = pick(defines_below);
            }
            break;
        case 6:
            term->kind = NEXT_OF;
            term->children.push_back(make(defines_below, depth + 1));
            break;
        case 7:
            term->kind = AT_TIME;
            term->index = pick(3);
            term->children.push_back(make(defines_below, depth + 1));
            break;
        case 8:
            term->kind = CALL;
            term->children.push_back(make(defines_below, depth + 1));
            break;
        default:
            term->kind = BINARY;
            term->children.push_back(make(defines_below, depth + 1));
            term->children.push_back(make(defines_below, depth + 1));
            break;
        }
        return term;
    }

    // Any kind other than STATE and INPUT gets the letter f, so this is meant for the three
    // variable kinds only.
    std::string var_name(Kind kind, int index) {
        return std::string(kind == STATE ? "s" : kind == INPUT ? "i" : "f") + std::to_string(index);
    }
    std::string define_name(int index) { return "d" + std::to_string(index); }

    node_ptr build(const TermPtr& term) {
        switch (term->kind) {
        case STATE:
        case INPUT:
        case FROZEN:
            return atom(var_name(term->kind, term->index).c_str());
        case CONSTANT:
            return atom(term->index == 0 ? "c0" : "c1");
        case NUMBER_LEAF:
            return num(term->index);
        case DEFINE_REF:
            return atom(define_name(term->index).c_str());
        case NEXT_OF:
            return NodeMgr_new_node(nodes, NEXT, build(term->children[0]), nullptr);
        case AT_TIME:
            return NodeMgr_new_node(nodes, ATTIME, build(term->children[0]), num(term->index));
        case CALL:
            return NodeMgr_new_node(nodes, NFUNCTION, atom("fn"),
                                    NodeMgr_cons(nodes, build(term->children[0]), nullptr));
        case BINARY:
            // The connective is drawn here and not kept in the term. The search does not need it,
            // since AND and PLUS both depend on exactly what their operands depend on. The draw
            // uses the same generator as make, so building one body influences the bodies made
            // after it.
            return NodeMgr_new_node(nodes, pick(2) == 0 ? AND : PLUS, build(term->children[0]),
                                    build(term->children[1]));
        }
        return nullptr;
    }

    // The expected names of a term, by the filter rules.
    void search(const TermPtr& term, int filter, bool preserve, int time,
                const std::vector<TermPtr>& bodies, Names* out) {
        // The filter can become empty on the way down: next under VFT_CURRENT alone removes that
        // bit, and nothing below can then match.
        if (filter == 0) {
            return;
        }
        switch (term->kind) {
        case STATE:
        case INPUT:
        case FROZEN: {
            // Each kind of variable answers to one bit. Under next the filter has already been
            // rewritten, so a state variable is tested against VFT_CURRENT there too.
            int bit = term->kind == STATE   ? VFT_CURRENT
                      : term->kind == INPUT ? VFT_INPUT
                                            : VFT_FROZEN;
            if ((filter & bit) == 0) {
                return;
            }
            std::string name = var_name(term->kind, term->index);
            // The time is -2 outside any time operator, -1 under next, and the number itself under
            // a timed expression. With preserve, s0 becomes next(s0) at -1 and @2{s0} at 2. An
            // input is left bare under next but is marked at an explicit time.
            if (preserve && time == -1 && term->kind != INPUT) {
                name = "next(" + name + ")";
            } else if (preserve && time >= 0) {
                name = "@" + std::to_string(time) + "{" + name + "}";
            }
            out->insert(name);
            return;
        }
        case CONSTANT:
            if ((filter & VFT_CONSTANTS) != 0) {
                out->insert(term->index == 0 ? "c0" : "c1");
            }
            return;
        case NUMBER_LEAF:
            return;
        case DEFINE_REF:
            // The body is searched with the filter and time in force at the reference. If d0 is
            // s1, then next(d0) with preserve gives next(s1).
            search(bodies[term->index], filter, preserve, time, bodies, out);
            // The DEFINE's own name goes in bare, without a time mark, even when the reference
            // stands under next.
            if ((filter & VFT_DEFINE) != 0) {
                out->insert(define_name(term->index));
            }
            return;
        case NEXT_OF: {
            int next_filter = filter;
            // Going below next turns a request for next variables into one for current ones, and a
            // request for current ones alone into nothing. With VFT_NEXT only, next(s0) finds s0,
            // but next(next(s0)) finds nothing: the outer next leaves VFT_CURRENT, which the inner
            // one removes. The input, frozen and other bits pass through unchanged.
            if ((filter & VFT_NEXT) != 0) {
                next_filter = (filter & ~(VFT_CURRENT | VFT_NEXT)) | VFT_CURRENT;
            } else if ((filter & VFT_CURRENT) != 0) {
                next_filter = filter & ~VFT_CURRENT;
            }
            search(term->children[0], next_filter, preserve, -1, bodies, out);
            return;
        }
        case AT_TIME:
            // The new time replaces the one from outside, so the innermost time operator decides
            // the mark. The filter stays as it is, so a timed state variable still counts as
            // current.
            search(term->children[0], filter, preserve, term->index, bodies, out);
            return;
        case CALL:
            if ((filter & VFT_FUNCTION) != 0) {
                out->insert("fn");
            }
            search(term->children[0], filter, preserve, time, bodies, out);
            return;
        case BINARY:
            search(term->children[0], filter, preserve, time, bodies, out);
            search(term->children[1], filter, preserve, time, bodies, out);
            return;
        }
    }
};

TEST_F(RandomDefineGraphs, DependenciesEqualASearchOfTheGraph) {
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Seeding by round makes a round's graph independent of how many numbers the earlier
        // rounds drew.
        random.seed(round + 1);
        // Each round declares the same names again, so the old layer goes first, and layer must
        // point to the new one before anything is declared.
        SymbTable_remove_layer(st, layer);
        layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
        for (int k = 0; k < 3; ++k) {
            state_var("s" + std::to_string(k), boolean());
        }
        for (int k = 0; k < 2; ++k) {
            input_var("i" + std::to_string(k), boolean());
            frozen_var("f" + std::to_string(k), boolean());
        }
        // The two constants are declared together, so the test of c0 speaks for both.
        if (SymbLayer_can_declare_constant(layer, atom("c0"))) {
            constant("c0");
            constant("c1");
        }
        SymbLayer_declare_function(
            layer, qname("fn"), nullptr,
            SymbType_create_nfunction(
                env, NFunction_create_uninterpreted(0, nullptr, SymbTablePkg_boolean_type(env))));
        std::vector<TermPtr> bodies;
        for (int d = 0; d < 8; ++d) {
            // Passing d limits the body to the DEFINEs already declared, and for d equal to 0 to
            // none.
            bodies.push_back(make(d, 0));
            SymbLayer_declare_define(layer, qname(define_name(d)), nullptr, build(bodies.back()));
        }
        for (int d = 0; d < 8; ++d) {
            // The values 0 to 127 are all combinations of the seven lowest bits, including the
            // empty filter. With both preserve settings that makes 256 queries per DEFINE.
            for (int filter = 0; filter < 128; ++filter) {
                for (bool preserve : {false, true}) {
                    Names expected;
                    // The search starts inside the body, so the name of the queried DEFINE itself
                    // has to be added separately below.
                    search(bodies[d], filter, preserve, -2, bodies, &expected);
                    if ((filter & VFT_DEFINE) != 0 && filter != 0) {
                        expected.insert(define_name(d));
                    }
                    ASSERT_EQ(expected, deps(qname(define_name(d)), filter, preserve))
                        << define_name(d) << " filter " << filter << " preserve " << preserve;
                }
            }
        }
    }
}

} // namespace

namespace {

TEST_F(DependencyTest, OtherWalkersTakeTheirTypesAndTheBaseIsPure) {
    auto master = (FormulaDependency_ptr)BrannocEnv_get_value(env, ENV_DEPENDENCY);
    // The walker takes over one connective, INITIALLY_HOLDS, and has no get_dependencies of its
    // own. Once it is registered with the master, a query that meets that connective ends in the
    // base class's error.
    DependencyBase_ptr pure = DependencyBase_create(env, "pure", INITIALLY_HOLDS, 1);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(master), NODE_WALKER(pure));
    state_var("x", boolean());
    node_ptr pattern = find(INITIALLY_HOLDS, qname("x"));
    // The pattern is placed under AND, so the request first passes through the walker for ordinary
    // connectives and then reaches the registered one.
    std::string text = error_of([&] { deps(find(AND, qname("x"), pattern)); });
    EXPECT_NE(std::string::npos,
              text.find("DependencyBase: Pure virtual method get_dependencies not implemented"))
        << text;
    // A type no walker handles has no dependencies.
    EXPECT_EQ(Names{}, deps(find(INITIALLY_OCCURS, qname("x"))));
    // The missing middle formula is null and adds nothing. The plain x does not match VFT_NEXT, so
    // the result holds only the next(x) of the last formula.
    Set_t three = Formulae_GetDependenciesByType(st, qname("x"), nullptr, find(NEXT, qname("x")),
                                                 VFT_NEXT, true);
    EXPECT_EQ(Names{"next(x)"}, texts(three));
    Set_ReleaseSet(three);
}

} // namespace
