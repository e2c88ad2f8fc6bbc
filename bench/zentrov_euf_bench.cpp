// Merges, explanations and backtracks per second of the e-graph on chains
// f^k(a) = a, each asserted under its own checkpoint.
//   zentrov_euf_bench [chain length] [rounds]
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eufsolver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

// The chain length must be at least 1, because the atoms are drawn from indices length / 2 to
// length - 1. Text that is not a number gives 0 from atoi.
int main(int argc, char** argv) {
    const int length = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 40;
    const int checkpoints = 25;
    const int explanations = 200;

    zent::TermManager tm;
    const zent::DataType* i = tm.get_integer_type();
    const zent::Term* a = tm.make_constant(tm.make_symbol("a", i));
    const zent::Symbol* f = tm.make_symbol("f", tm.get_function_type({i}, i));
    // chain[k] is f^k(a) and chain[0] is a itself, so the vector ends with length + 1 terms.
    std::vector<const zent::Term*> chain{a};
    for (int k = 1; k <= length; ++k) {
        chain.push_back(tm.make_uninterpreted_function(f, {chain.back()}));
    }
    std::vector<const zent::Term*> atoms;
    for (int k = 1; k <= length; ++k) {
        // The atoms start at k = 1, which shifts the index by one: atoms[k - 1] is f^k(a) = a.
        atoms.push_back(tm.make_equal(chain[k], a));
    }

    zent::euf::Solver s(&tm);
    s.set_proof_generation(false);
    // The longest term is told before the first checkpoint, so the backtracks in the rounds never
    // go back past it.
    s.tell_atom(chain.back());
    std::mt19937 rng(1);
    std::vector<const zent::Term*> reason;
    double merge_time = 0;
    double explain_time = 0;
    double backtrack_time = 0;
    std::uint64_t explained = 0;
    std::uint64_t backtracks = 0;
    // The count so far is subtracted at the end, which keeps merges made during the set-up out of
    // the rate.
    const std::uint64_t merges_before = s.get_stats().merges;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        for (int c = 0; c < checkpoints; ++c) {
            s.push_checkpoint();
            // Only the upper half of the chain is drawn, k from 1501 to 3000 by default. Two such
            // equalities imply more by congruence: f^2000(a) = a and f^3000(a) = a give f^1000(a)
            // = a, so one constraint can set off many merges.
            const zent::Term* atom =
                atoms[std::uniform_int_distribution<int>(length / 2, length - 1)(rng)];
            s.tell_atom(atom);
            // Every constraint is a positive equality, and these can all hold together, so no
            // conflict can arise here.
            s.push_constraint(atom, true);
        }
        merge_time += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        for (int e = 0; e < explanations; ++e) {
            const zent::Term* x = chain[std::uniform_int_distribution<int>(0, length)(rng)];
            const zent::Term* y = chain[std::uniform_int_distribution<int>(0, length)(rng)];
            // A reason exists only for two terms of one class. Other pairs are skipped, so
            // explained may grow by fewer than 200 in a round, while the time of the failed tests
            // still counts.
            if (s.get_representative(x) == s.get_representative(y)) {
                // The vector is emptied but keeps its storage from one explanation to the next.
                reason.clear();
                s.get_congruence_reason(x, y, reason);
                ++explained;
            }
        }
        explain_time += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        // Levels are undone one at a time, 25 calls a round, so that each is counted. The loop
        // must end at level 0, where the next round starts.
        while (s.get_checkpoint_count() > 0) {
            s.backtrack(1);
            ++backtracks;
        }
        backtrack_time += seconds_since(t0);
    }
    const std::uint64_t merges = s.get_stats().merges - merges_before;
    std::printf("chain f^k(a), k <= %d, %d rounds of %d checkpoints\n", length, rounds,
                checkpoints);
    // Each rate divides a total over all rounds by the time summed for that phase alone. The casts
    // match %llu, as std::uint64_t may be another type of the same width.
    std::printf("merges:       %10llu in %7.3f s = %12.0f per second\n",
                static_cast<unsigned long long>(merges), merge_time, merges / merge_time);
    std::printf("explanations: %10llu in %7.3f s = %12.0f per second\n",
                static_cast<unsigned long long>(explained), explain_time, explained / explain_time);
    std::printf("backtracks:   %10llu in %7.3f s = %12.0f per second (%llu merges undone)\n",
                static_cast<unsigned long long>(backtracks), backtrack_time,
                backtracks / backtrack_time,
                static_cast<unsigned long long>(s.get_stats().merges_undone));
    return 0;
}
