// Reordering against the peer C BDD library: the same BDDs (n-bit adders in
// the bad order, all a bits above all b bits, and n-queens constraints) are
// built with this package and with the peer, then reordered once by sifting,
// by the 2-level and by the 3-level window; prints the shared size of the
// outputs before and after and the reordering time of each, with the ratios.
#include "bench/peer_bdd.h"
#include "quarl/quarl_int.h"

#include <set>
#include <string>

namespace {

using namespace peer_bdd;

// The peer's method numbers.
const int PEER_WIN2 = 1;
const int PEER_SIFT = 3;
const int PEER_WIN3 = 5;

struct Method {
    const char* name;
    int ours;
    int peer;
};

const Method METHODS[] = {{"sift", 4, PEER_SIFT}, {"window2", 8, PEER_WIN2},
                          {"window3", 9, PEER_WIN3}};

// Outputs of an n-bit adder, a_i at variable i and b_i at n + i: the sums and
// the carry out. Handles as in Ops; negation by the given operation.
std::vector<int> buildAdder(int n, const Ops& ops, const std::function<int(int)>& negate) {
    auto xorOf = [&](int f, int g) {
        int nf = negate(f), ng = negate(g);
        int left = ops.conjoin(f, ng);
        int right = ops.conjoin(nf, g);
        int result = ops.disjoin(left, right);
        for (int x : {nf, ng, left, right}) {
            ops.release(x);
        }
        return result;
    };
    std::vector<int> outputs;
    int carry = ops.bottom();
    for (int i = 0; i < n; i++) {
        int a = ops.square(0, i);
        int b = ops.square(1, i);
        int half = xorOf(a, b);
        outputs.push_back(xorOf(half, carry));
        int both = ops.conjoin(a, b);
        int propagated = ops.conjoin(half, carry);
        int next = ops.disjoin(both, propagated);
        for (int x : {half, both, propagated, carry}) {
            ops.release(x);
        }
        carry = next;
    }
    outputs.push_back(carry);
    return outputs;
}

// Inner nodes of the outputs, shared ones counted once.
int sharedSize(const std::vector<DdNode*>& roots) {
    std::set<DdNode*> seen;
    std::vector<DdNode*> stack(roots.begin(), roots.end());
    while (!stack.empty()) {
        DdNode* node = regular(stack.back());
        stack.pop_back();
        if (quarlIsConstant(node) || !seen.insert(node).second) {
            continue;
        }
        stack.push_back(node->then_child);
        stack.push_back(node->else_child);
    }
    return (int)seen.size();
}

struct Result {
    int before = 0;
    int after = 0;
    double seconds = 0;
};

using Build = std::function<std::vector<int>(const Ops&, const std::function<int(int)>&)>;

Result ours(int variables, int columns, const Build& build, int method) {
    DecisionDiagramManager* manager = newManager();
    Handles h;
    Ops ops = oursOps(manager, h, columns);
    auto negate = [&](int f) {
        DdNode* node = (DdNode*)((uintptr_t)h.nodes[f] ^ 1);
        Quarl_Ref(node);
        return h.add(node);
    };
    for (int i = 0; i < variables; i++) {
        Quarl_bddIthVar(manager, i);
    }
    std::vector<int> outputs = build(ops, negate);
    std::vector<DdNode*> roots;
    for (int f : outputs) {
        roots.push_back(h.nodes[f]);
    }
    Result result;
    result.before = sharedSize(roots);
    Timer timer;
    if (Quarl_ReduceHeap(manager, method, 0) != 1) {
        fprintf(stderr, "reordering failed\n");
        exit(1);
    }
    result.seconds = timer.cpuSeconds();
    result.after = sharedSize(roots);
    for (int f : outputs) {
        ops.release(f);
    }
    Quarl_Quit(manager);
    return result;
}

Result peer(int variables, int columns, const Build& build, int method) {
    Ops ops = peerOps(variables, columns);
    auto negate = [](int f) { return bdd_addref(bdd_not(f)); };
    std::vector<int> outputs = build(ops, negate);
    Result result;
    result.before = bdd_anodecount(outputs.data(), (int)outputs.size());
    bdd_varblockall();
    Timer timer;
    bdd_reorder(method);
    result.seconds = timer.cpuSeconds();
    result.after = bdd_anodecount(outputs.data(), (int)outputs.size());
    for (int f : outputs) {
        bdd_delref(f);
    }
    bdd_done();
    return result;
}

void compare(const std::string& family, int variables, int columns, const Build& build) {
    for (const Method& method : METHODS) {
        Result mine = ours(variables, columns, build, method.ours);
        Result theirs = peer(variables, columns, build, method.peer);
        printf("%-12s %-8s ours %7d -> %7d nodes %8.3f s   peer %7d -> %7d nodes %8.3f s   "
               "size ratio %.2f time ratio %.2f\n",
               family.c_str(), method.name, mine.before, mine.after, mine.seconds, theirs.before,
               theirs.after, theirs.seconds, (double)mine.after / theirs.after,
               theirs.seconds > 0 ? mine.seconds / theirs.seconds : 0.0);
        fflush(stdout);
    }
}

} // namespace

// Optional arguments: the adder widths and the queens sizes, as first and last
// of each (12 16 6 8).
int main(int argc, char** argv) {
    int firstAdder = argc > 1 ? atoi(argv[1]) : 12;
    int lastAdder = argc > 2 ? atoi(argv[2]) : 16;
    int firstQueens = argc > 3 ? atoi(argv[3]) : 6;
    int lastQueens = argc > 4 ? atoi(argv[4]) : 8;
    for (int n = firstAdder; n <= lastAdder; n += 2) {
        compare("adder" + std::to_string(n), 2 * n, n,
                [n](const Ops& ops, const std::function<int(int)>& negate) {
                    return buildAdder(n, ops, negate);
                });
    }
    for (int n = firstQueens; n <= lastQueens; n++) {
        compare("queens" + std::to_string(n), n * n, n,
                [n](const Ops& ops, const std::function<int(int)>&) {
                    return std::vector<int>{buildQueens(n, ops)};
                });
    }
    return 0;
}
