// Timings of the simplex solver: one-shot checks of random systems of rows
// and bounds, and the incremental push, check and pop of a search.
#include "zentrov/theory/la/solver.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zent::QNumber;
using zent::la::DNumber;
using zent::la::Equation;
using zent::la::Solver;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// n problem variables 1..n, m slack rows n+1..n+m over k variables each
// with small coefficients (as the verifier's queries have), two bounds
// told on every slack and one on every problem variable; none pushed.
struct System {
    int n;
    int m;
    std::unique_ptr<Solver> solver;
    std::vector<int> bound_ids;
};

System make_system(int n, int m, int k, std::mt19937& rng) {
    System s{n, m, std::make_unique<Solver>(false, 0), {}};
    std::uniform_int_distribution<long> coeff(-2, 2);
    std::uniform_int_distribution<int> var(1, n);
    std::uniform_int_distribution<long> bound(-20, 20);
    for (int i = 0; i < m; ++i) {
        Equation row;
        for (int j = 0; j < k; ++j) {
            long c = coeff(rng);
            row.add_var(QNumber(c == 0 ? 1 : c), var(rng));
        }
        int slack = n + 1 + i;
        row.add_var(QNumber(-1L), slack);
        row.change_basic_var(slack);
        s.solver->tell_equation(-(i + 1), row);
    }
    int id = 1;
    for (int v = 1; v <= n + m; ++v) {
        long lo = bound(rng);
        long hi = lo + std::uniform_int_distribution<long>(0, 40)(rng);
        if (v > n || lo < 0) {
            s.solver->tell_lower_bound(id, v, DNumber(static_cast<int>(lo), 0));
            s.bound_ids.push_back(id++);
        }
        if (v > n || lo >= 0) {
            s.solver->tell_upper_bound(id, v, DNumber(static_cast<int>(hi), 0));
            s.bound_ids.push_back(id++);
        }
    }
    return s;
}

void bench_one_shot(int n, int m, int k, int rounds) {
    std::mt19937 rng(1);
    int sat = 0;
    long pivots = 0;
    double total = 0;
    for (int r = 0; r < rounds; ++r) {
        System s = make_system(n, m, k, rng);
        Clock::time_point t = Clock::now();
        bool ok = true;
        for (int id : s.bound_ids) {
            ok = s.solver->push_constraint(id) && ok;
        }
        ok = ok && s.solver->check(false);
        total += seconds_since(t);
        sat += ok;
        pivots += s.solver->get_num_pivots();
    }
    std::printf("one-shot %3d vars %3d rows x %d: %8.3f ms/check  %6.1f pivots/check  %d/%d sat\n",
                n, m, k, total * 1e3 / rounds, static_cast<double>(pivots) / rounds, sat, rounds);
}

// A search: bounds pushed one at a time with a check after each, popped
// back to a random level on a conflict, and one level whenever the chosen
// bound is already pushed.
void bench_search(int n, int m, int k, int steps) {
    std::mt19937 rng(2);
    System s = make_system(n, m, k, rng);
    std::vector<int> pushed;
    std::uniform_int_distribution<std::size_t> pick(0, s.bound_ids.size() - 1);
    int checks = 0;
    int conflicts = 0;
    Clock::time_point t = Clock::now();
    std::vector<char> on_stack(s.bound_ids.size() + 1, 0);
    for (int i = 0; i < steps; ++i) {
        int id = s.bound_ids[pick(rng)];
        if (on_stack[static_cast<std::size_t>(id)]) {
            // Backtrack one level instead.
            on_stack[static_cast<std::size_t>(s.solver->pop_constraint())] = 0;
            pushed.pop_back();
            continue;
        }
        on_stack[static_cast<std::size_t>(id)] = 1;
        pushed.push_back(id);
        bool ok = s.solver->push_constraint(id) && s.solver->check(false);
        ++checks;
        if (!ok) {
            ++conflicts;
            std::size_t keep =
                std::uniform_int_distribution<std::size_t>(0, pushed.size() - 1)(rng);
            while (pushed.size() > keep) {
                on_stack[static_cast<std::size_t>(s.solver->pop_constraint())] = 0;
                pushed.pop_back();
            }
        }
    }
    double secs = seconds_since(t);
    std::printf("search   %3d vars %3d rows x %d: %8.3f us/check  %d checks, %d conflicts, %d "
                "pivots\n",
                n, m, k, secs * 1e6 / checks, checks, conflicts, s.solver->get_num_pivots());
}

void bench_dnumber(int ops) {
    std::vector<DNumber> values;
    for (int i = 0; i < 1000; ++i) {
        values.emplace_back(QNumber(i, 7), QNumber(i % 3 - 1));
    }
    Clock::time_point t = Clock::now();
    DNumber acc;
    for (int i = 0; i < ops; ++i) {
        acc += values[static_cast<std::size_t>(i) % values.size()] * QNumber(3L);
    }
    double secs = seconds_since(t);
    std::printf("delta-rational multiply-add: %6.1f ns/op  (%s)\n", secs * 1e9 / ops,
                acc.to_str().substr(0, 20).c_str());
}

} // namespace

int main() {
    bench_dnumber(1000000);
    bench_one_shot(20, 20, 3, 200);
    bench_one_shot(60, 60, 3, 50);
    bench_one_shot(100, 100, 3, 10);
    bench_search(30, 30, 3, 20000);
    bench_search(100, 100, 3, 5000);
    return 0;
}
