// N-queens by BDD against the peer C BDD library: builds the set of all
// placements of n non-attacking queens on an n x n board (one variable per
// square, row-major order) for n = 8..12 with this package and with the peer,
// in the same variable and conjunction order and with reordering off, and
// prints the times (elapsed, and the processor time, which other load on the
// machine disturbs less), the node counts and the number of solutions.
#include "bench/peer_bdd.h"

namespace {

using namespace peer_bdd;

const long long EXPECTED[] = {92, 352, 724, 2680, 14200};

double ours(int n, long long* solutions, long* peak, double* cpu) {
    Timer timer;
    DecisionDiagramManager* manager = newManager();
    Handles h;
    Ops ops = oursOps(manager, h, n);
    int queens = buildQueens(n, ops);
    double seconds = timer.seconds();
    *cpu = timer.cpuSeconds();
    *solutions = (long long)Quarl_CountMinterm(manager, h.nodes[queens], n * n);
    *peak = Quarl_ReadPeakNodeCount(manager);
    ops.release(queens);
    Quarl_Quit(manager);
    return seconds;
}

double peer(int n, long long* solutions, long* peak, double* cpu) {
    Timer timer;
    Ops ops = peerOps(n * n, n);
    int queens = buildQueens(n, ops);
    double seconds = timer.seconds();
    *cpu = timer.cpuSeconds();
    *solutions = (long long)bdd_satcount(queens);
    *peak = bdd_getallocnum();
    bdd_delref(queens);
    bdd_done();
    return seconds;
}

} // namespace

// Optional arguments: the first and the last n (8 and 12).
int main(int argc, char** argv) {
    int first = argc > 1 ? atoi(argv[1]) : 8;
    int last = argc > 2 ? atoi(argv[2]) : 12;
    if (first < 8 || last > 12 || first > last) {
        fprintf(stderr, "usage: %s [first n [last n]], 8 <= first <= last <= 12\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (int n = first; n <= last; n++) {
        long long oursCount, peerCount = EXPECTED[n - 8];
        long oursPeak, peerPeak = 0;
        double oursCpu, peerCpu = 1.0;
        double oursTime = ours(n, &oursCount, &oursPeak, &oursCpu);
        double peerTime = getenv("QUARL_BENCH_NO_PEER") != nullptr
                              ? 1.0
                              : peer(n, &peerCount, &peerPeak, &peerCpu);
        long long expected = EXPECTED[n - 8];
        printf("n = %2d: ours %8.3f s (cpu %8.3f s, %lld solutions, peak %ld nodes), peer %8.3f s "
               "(cpu %8.3f s, %lld solutions, %ld nodes allocated), ratio %.2f (cpu %.2f)\n",
               n, oursTime, oursCpu, oursCount, oursPeak, peerTime, peerCpu, peerCount, peerPeak,
               oursTime / peerTime, oursCpu / peerCpu);
        if (oursCount != expected || peerCount != expected) {
            printf("n = %2d: expected %lld solutions\n", n, expected);
            failures++;
        }
        fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
