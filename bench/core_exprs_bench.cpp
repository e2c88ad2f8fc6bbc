// Timings of the expression manager: 10^6 random expressions built through the simplifying
// constructors, and 10^6 nodes of random unsimplified trees rebuilt by ExprMgr_simplify.
#include "bench/bench_timing.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"

#include <cstdio>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using bench::Clock;
using bench::peak_rss_kib;
using bench::seconds_since;

void report(const char* what, double seconds, size_t ops, size_t check) {
    std::printf("%-46s %8.1f ms %7.1f ns/node  (check %zu)\n", what, seconds * 1e3,
                seconds * 1e9 / static_cast<double>(ops), check);
}

// Shared state of both measurements. The four pointers start unset and are borrowed from the
// environment: main fills them in before make_leaves, and nothing here frees them.
struct Bench {
    BrannocEnv_ptr env;
    NodeMgr_ptr nodes;
    ExprMgr_ptr mgr;
    WordNumberMgr_ptr words;
    // The fixed seed repeats the same draws in each run. Both phases share this generator, so one
    // draw more or less in the first phase changes every tree of the second.
    std::mt19937 random{20261216};
    std::vector<node_ptr> leaves;

    // A value in 0..n-1; n must be positive, since it is the divisor.
    int pick(int n) { return (int)(random() % (unsigned)n); }

    // Fills the pool with 64 names, the 17 integers -8..8, 16 eight-bit words and the two Boolean
    // constants, 99 entries in all. The words are drawn at random, so a value may occur twice.
    void make_leaves() {
        UStringMgr_ptr strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
        for (int i = 0; i < 64; ++i) {
            std::string name = "v" + std::to_string(i);
            node_ptr atom = NodeMgr_find_node(
                nodes, ATOM, (node_ptr)UStringMgr_find_string(strings, name.c_str()), nullptr);
            leaves.push_back(NodeMgr_find_node(nodes, DOT, nullptr, atom));
        }
        for (int i = -8; i <= 8; ++i) {
            leaves.push_back(ExprMgr_number(mgr, i));
        }
        for (int i = 0; i < 16; ++i) {
            leaves.push_back(NodeMgr_find_node(
                nodes, NUMBER_UNSIGNED_WORD,
                (node_ptr)WordNumberMgr_integer_to_word_number(words, (uint64_t)pick(256), 8),
                nullptr));
        }
        leaves.push_back(ExprMgr_true(mgr));
        leaves.push_back(ExprMgr_false(mgr));
    }

    // An operand: a leaf, or one of the recent results.
    node_ptr operand(const std::vector<node_ptr>& recent) {
        // One operand in three is a leaf, which keeps expressions from being built solely out of
        // earlier results.
        if (recent.empty() || pick(3) == 0) {
            return leaves[(size_t)pick((int)leaves.size())];
        }
        // With 10000 results the window is 4096 and the index falls in 5904..9999; with fewer than
        // 4096 results, all of them are candidates.
        size_t window = recent.size() < 4096 ? recent.size() : 4096;
        return recent[recent.size() - 1 - (size_t)pick((int)window)];
    }

    // The case numbers follow the order of the table in node_type_of, so both phases draw from the
    // same 15 operators. Unary cases ignore b and c.
    node_ptr construct(int op, node_ptr a, node_ptr b, node_ptr c) {
        switch (op) {
        case 0:
            return ExprMgr_and(mgr, a, b);
        case 1:
            return ExprMgr_or(mgr, a, b);
        case 2:
            return ExprMgr_not(mgr, a);
        case 3:
            return ExprMgr_xor(mgr, a, b);
        case 4:
            return ExprMgr_iff(mgr, a, b);
        case 5:
            return ExprMgr_implies(mgr, a, b);
        case 6:
            return ExprMgr_ite(mgr, a, b, c, nullptr);
        case 7:
            return ExprMgr_equal(mgr, a, b, nullptr);
        case 8:
            return ExprMgr_lt(mgr, a, b);
        case 9:
            return ExprMgr_le(mgr, a, b, nullptr);
        case 10:
            return ExprMgr_plus(mgr, a, b);
        case 11:
            return ExprMgr_minus(mgr, a, b);
        case 12:
            return ExprMgr_times(mgr, a, b);
        case 13:
            return ExprMgr_next(mgr, a, nullptr);
        default:
            return ExprMgr_unary_minus(mgr, a);
        }
    }

    // An unsimplified random tree of about size nodes, built with the plain node constructor.
    node_ptr random_tree(int size) {
        // Also catches the size 0 that a CASE split passes down when rest is below 3.
        if (size <= 1) {
            return leaves[(size_t)pick((int)leaves.size())];
        }
        int type = node_type_of(pick(15));
        int rest = size - 1;
        if (type == NOT || type == NEXT || type == UMINUS) {
            return NodeMgr_find_node(nodes, type, random_tree(rest), nullptr);
        }
        if (type == CASE) {
            // The condition and the first branch get a third each and the remainder goes to the
            // else part: size 2000 leaves 1999, split into 666, 666 and 667. The COLON node is not
            // charged to the budget.
            int first = rest / 3;
            node_ptr condition =
                NodeMgr_find_node(nodes, COLON, random_tree(first), random_tree(first));
            return NodeMgr_find_node(nodes, CASE, condition, random_tree(rest - 2 * first));
        }
        // Both sides get between 1 and rest, so each recursion shrinks. The two add up to rest +
        // 1, so size is a target and not an exact count: size 2 yields an operator with two
        // leaves.
        int left = 1 + pick(rest);
        return NodeMgr_find_node(nodes, type, random_tree(left), random_tree(rest - left + 1));
    }

    static int node_type_of(int op) {
        static const int types[] = {AND, OR, NOT,  XOR,   IFF,   IMPLIES, CASE,  EQUAL,
                                    LT,  LE, PLUS, MINUS, TIMES, NEXT,    UMINUS};
        return types[op];
    }
};

// The distinct nodes below a root: the work of one memoised walk.
size_t reachable_nodes(node_ptr root) {
    std::unordered_set<node_ptr> seen;
    std::vector<node_ptr> stack{root};
    while (!stack.empty()) {
        node_ptr n = stack.back();
        stack.pop_back();
        // Shared subtrees are reached more than once but counted and expanded only the first time;
        // null children, such as the left side of a DOT leaf, are dropped here.
        if (n == nullptr || !seen.insert(n).second) {
            continue;
        }
        int type = node_get_type(n);
        // An ATOM holds a string pointer in its left field, as make_leaves shows, so its fields
        // must not be followed as nodes.
        if (type == ATOM || node_is_leaf(n)) {
            continue;
        }
        stack.push_back(car(n));
        stack.push_back(cdr(n));
    }
    return seen.size();
}

} // namespace

int main() {
    BrannocCore_init_data();
    Bench bench;
    bench.env = BrannocEnv_create();
    BrannocCore_init(bench.env, nullptr, 0);
    bench.nodes = (NodeMgr_ptr)BrannocEnv_get_value(bench.env, ENV_NODE_MGR);
    bench.mgr = (ExprMgr_ptr)BrannocEnv_get_value(bench.env, ENV_EXPR_MANAGER);
    bench.words = (WordNumberMgr_ptr)BrannocEnv_get_value(bench.env, ENV_WORD_NUMBER_MGR);
    bench.make_leaves();

    const size_t count = 1000000;

    // Construction through the simplifying constructors.
    std::vector<node_ptr> built;
    // Reserving up front keeps vector growth out of the timed loop.
    built.reserve(count);
    Clock::time_point t = Clock::now();
    for (size_t i = 0; i < count; ++i) {
        node_ptr a = bench.operand(built);
        node_ptr b = bench.operand(built);
        node_ptr c = bench.operand(built);
        built.push_back(bench.construct(bench.pick(15), a, b, c));
    }
    // The clock is read before the set is filled, so hashing a million pointers is not charged to
    // construction.
    double construct_seconds = seconds_since(t);
    std::unordered_set<node_ptr> distinct(built.begin(), built.end());
    report("build 10^6 expressions (ExprMgr constructors)", construct_seconds, count,
           distinct.size());

    // Simplification of random unsimplified trees of 1000 nodes each.
    std::vector<node_ptr> roots;
    size_t raw_nodes = 0;
    // Trees are generated and counted before the clock restarts. The total adds up per-tree
    // counts, so a node shared by two roots counts twice, and the last tree may carry it past
    // count.
    while (raw_nodes < count) {
        node_ptr root = bench.random_tree(2000);
        roots.push_back(root);
        raw_nodes += reachable_nodes(root);
    }
    size_t simplified_true = 0;
    t = Clock::now();
    for (node_ptr root : roots) {
        node_ptr result = ExprMgr_simplify(bench.mgr, nullptr, root);
        if (ExprMgr_is_true(bench.mgr, result)) {
            ++simplified_true;
        }
    }
    report("simplify >= 10^6 raw nodes (ExprMgr_simplify)", seconds_since(t), raw_nodes,
           simplified_true);

    std::printf("peak resident memory %ld KiB\n", peak_rss_kib());
    BrannocCore_quit(bench.env);
    BrannocEnv_destroy(bench.env);
    return 0;
}
