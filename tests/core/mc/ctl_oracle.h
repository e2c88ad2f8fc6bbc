/*
 * Supplies expected answers for CTL and COMPUTE formulas by working on plain sets of state
 * numbers. The constructor fixes the legal, fair and reachable sets and the edge lists, and all
 * later searches read them. Evaluation recurses over the formula, turns each operand into a set
 * and hands formulas without a temporal or boolean operator at the top to a callback. Universal
 * operators are mostly answered as complements of existential searches. For MIN and MAX, both
 * operands are evaluated to sets first and the distance between them is measured afterwards.
 */
#ifndef TESTS_CORE_MC_CTL_ORACLE_H
#define TESTS_CORE_MC_CTL_ORACLE_H

// Fair CTL over the explicit machine by graph algorithms: EX and EU by search over predecessors,
// fair EG by strongly connected components, the bounded operators by paths of bounded length,
// MIN by breadth-first distances and MAX by longest paths. Sets are of legal states (those that
// satisfy INVAR); a path is fair when it visits every justice set infinitely often.

#include "core/node/node.h"
#include "tests/core/fsm/fsm_env.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace ctl_test {

using fsm_test::ExplicitModel;
using fsm_test::StateSet;

class CtlOracle {
public:
    // atom: the states (legal or not) where a formula without temporal operator holds.
    CtlOracle(const ExplicitModel& m, std::function<StateSet(node_ptr)> atom)
        : m_(m), atom_(std::move(atom)) {
        legal = m.all_legal();
        // The fair set is computed within the legal states, so the legal set has to come first.
        fair = m.fair(legal);
        reachable = m.reachable();
        // The lists are indexed by state number and sized for all states. Edges are recorded only
        // from legal states, so an illegal state has no successors here.
        preds_.assign((size_t)m.state_count(), {});
        succs_.assign((size_t)m.state_count(), {});
        for (int s : legal) {
            for (int t : m.forward({s})) {
                succs_[(size_t)s].push_back(t);
                preds_[(size_t)t].push_back(s);
            }
        }
    }

    StateSet eval(node_ptr f) {
        switch (node_get_type(f)) {
        case CONTEXT:
            // The context itself is dropped and only its body evaluated, so the names in the body
            // must make sense to the atom callback without it.
            return eval(cdr(f));
        case AND:
            return meet(eval(car(f)), eval(cdr(f)));
        case OR:
            return join(eval(car(f)), eval(cdr(f)));
        case NOT:
            return complement(eval(car(f)));
        case IMPLIES:
            return join(complement(eval(car(f))), eval(cdr(f)));
        case IFF:
        case XNOR:
            return complement(symmetric(eval(car(f)), eval(cdr(f))));
        case XOR:
            return symmetric(eval(car(f)), eval(cdr(f)));
        case EX:
            return ex(eval(car(f)));
        case AX:
            // AX p is the absence of a fair successor violating p. A state with no fair successor
            // therefore satisfies AX p for every p.
            return complement(ex(complement(eval(car(f)))));
        case EF:
            return eu(legal, eval(car(f)));
        case AF:
            return complement(eg(complement(eval(car(f)))));
        case EG:
            return eg(eval(car(f)));
        case AG:
            return complement(eu(legal, complement(eval(car(f)))));
        case EU:
            return eu(eval(car(f)), eval(cdr(f)));
        case AU: {
            StateSet f1 = eval(car(f));
            StateSet g = eval(cdr(f));
            StateSet not_g = complement(g);
            // A[f U g] fails in two ways: a path reaches a state with neither f nor g before any
            // g, or a fair path avoids g forever. The result is whatever neither search finds.
            StateSet stuck = meet(complement(f1), not_g);
            return complement(join(eu(not_g, stuck), eg(not_g)));
        }
        case EBU:
            return bounded_until(eval(car(car(f))), eval(cdr(car(f))), bound(car(cdr(f))),
                                 bound(cdr(cdr(f))), false);
        case ABU:
            return bounded_until(eval(car(car(f))), eval(cdr(car(f))), bound(car(cdr(f))),
                                 bound(cdr(cdr(f))), true);
        case EBF:
            return bounded_until(legal, eval(car(f)), bound(car(cdr(f))), bound(cdr(cdr(f))),
                                 false);
        case EBG:
            return bounded_globally(eval(car(f)), bound(car(cdr(f))), bound(cdr(cdr(f))));
        case ABF:
            // Taking the complement also settles empty ranges: the globally search returns all
            // legal states, so ABF becomes empty, while the until search returns none, so ABG
            // below becomes all legal states.
            return complement(bounded_globally(complement(eval(car(f))), bound(car(cdr(f))),
                                               bound(cdr(cdr(f)))));
        case ABG:
            return complement(bounded_until(legal, complement(eval(car(f))), bound(car(cdr(f))),
                                            bound(cdr(cdr(f))), false));
        default:
            return meet(atom_(f), legal);
        }
    }

    // MIN or MAX of the formula; -1 infinity, -2 undefined.
    int compute(node_ptr f) {
        if (node_get_type(f) == CONTEXT) {
            return compute(cdr(f));
        }
        StateSet from = eval(car(f));
        StateSet to = eval(cdr(f));
        // Any operator other than MINU is treated as MAX.
        return node_get_type(f) == MINU ? min_distance(from, to) : max_distance(from, to);
    }

    // The legal states with a successor in the set.
    StateSet pre(const StateSet& x) const {
        StateSet result;
        for (int t : x) {
            for (int s : preds_[(size_t)t]) {
                result.insert(s);
            }
        }
        return result;
    }
    // Requiring a fair successor is enough to make the found state fair, since its path continues
    // along the successor's.
    StateSet ex(const StateSet& g) const { return pre(meet(g, fair)); }
    // Backward search from the fair g-states through f-states.
    StateSet eu(const StateSet& f, const StateSet& g) const {
        StateSet result = meet(g, fair);
        std::vector<int> work(result.begin(), result.end());
        while (!work.empty()) {
            int t = work.back();
            work.pop_back();
            for (int s : preds_[(size_t)t]) {
                // A successful insertion means the state is new, so each state is queued at most
                // once and the search ends on cycles.
                if (f.count(s) != 0 && result.insert(s).second) {
                    work.push_back(s);
                }
            }
        }
        return result;
    }
    StateSet eg(const StateSet& g) const { return m_.fair(meet(g, legal)); }

    // E or A [f BU inf..sup g] by the states' paths up to length sup: g at a fair state at some
    // step k in inf..sup, f at every step before.
    StateSet bounded_until(const StateSet& f, const StateSet& g, int inf, int sup, bool all) {
        // A negative or reversed range contains no step at which g could hold, so no state
        // qualifies, not even under the universal form.
        if (inf < 0 || sup < inf) {
            return StateSet();
        }
        StateSet goal = meet(g, fair);
        // The key includes the step because the answer depends on it: with the range 2..3, a goal
        // state does not count at step 0 but does at step 2.
        std::map<std::pair<int, int>, bool> memo;
        std::function<bool(int, int)> holds = [&](int s, int k) -> bool {
            auto key = std::make_pair(s, k);
            auto known = memo.find(key);
            if (known != memo.end()) {
                return known->second;
            }
            bool result = k >= inf && goal.count(s) != 0;
            if (!result && k < sup && f.count(s) != 0) {
                bool any = false;
                // Without fair successors, every stays true and any stays false. Such a state
                // satisfies the universal form if f holds and steps remain, but not the
                // existential one.
                bool every = true;
                for (int t : succs_[(size_t)s]) {
                    if (fair.count(t) == 0) {
                        continue;
                    }
                    bool next = holds(t, k + 1);
                    any = any || next;
                    every = every && next;
                }
                result = all ? every : any;
            }
            memo[key] = result;
            return result;
        };
        StateSet result;
        for (int s : legal) {
            if (holds(s, 0)) {
                result.insert(s);
            }
        }
        return result;
    }
    // E[G inf..sup g]: a path with g at every step from inf to sup, the last state fair.
    StateSet bounded_globally(const StateSet& g, int inf, int sup) const {
        if (inf < 0 || sup < inf) {
            return legal;
        }
        StateSet layer = meet(g, fair);
        // The layers run backwards from step sup. For 1..3, g is required at step 3, then after
        // each predecessor step at 2 and 1, while step 0 needs only the path. For 0..0 the loop
        // does not run and the fair g-states are the result.
        for (int p = sup - 1; p >= 0; --p) {
            layer = pre(layer);
            if (p >= inf) {
                layer = meet(layer, g);
            }
        }
        return layer;
    }

    int min_distance(const StateSet& f, const StateSet& g) const {
        StateSet start = meet(meet(f, fair), reachable);
        StateSet goal = meet(meet(g, fair), reachable);
        std::map<int, int> distance;
        std::vector<int> frontier(start.begin(), start.end());
        for (int s : start) {
            distance[s] = 0;
        }
        // The frontier grows while it is scanned, in order of distance, so the first goal met is
        // the nearest. A start state that is also a goal gives 0.
        for (size_t i = 0; i < frontier.size(); ++i) {
            int s = frontier[i];
            if (goal.count(s) != 0) {
                return distance[s];
            }
            for (int t : succs_[(size_t)s]) {
                if (fair.count(t) != 0 && distance.emplace(t, distance[s] + 1).second) {
                    frontier.push_back(t);
                }
            }
        }
        return -1;
    }
    int max_distance(const StateSet& f, const StateSet& g) const {
        // When no state is fair, the legal states take over, so that a distance can still be
        // measured.
        StateSet allowed = fair.empty() ? legal : fair;
        allowed = meet(allowed, reachable);
        if (meet(f, allowed).empty() || meet(g, allowed).empty()) {
            return -2;
        }
        StateSet avoiding = meet(allowed, complement(g));
        // Longest paths inside the g-avoiding states; -1 from a state that reaches a cycle.
        std::map<int, int> longest;
        std::map<int, int> mark; // 1 on the stack, 2 done
        bool cycle = false;
        std::function<int(int)> visit = [&](int s) -> int {
            mark[s] = 1;
            // This counts steps that stay among the avoiding states. In a ring 0, 1, 2, 3 with
            // goal 2, state 1 gets 0 and state 0 gets 1; the step into the goal, added at the end,
            // makes the result 2.
            int best = 0;
            for (int t : succs_[(size_t)s]) {
                if (avoiding.count(t) == 0) {
                    continue;
                }
                if (mark[t] == 1) {
                    cycle = true;
                    continue;
                }
                int below = mark[t] == 2 ? longest[t] : visit(t);
                if (below < 0) {
                    cycle = true;
                }
                best = std::max(best, below + 1);
            }
            mark[s] = 2;
            // The flag stays set until the outer visit ends, so states finished after a cycle was
            // found get -1 as well. That cannot affect another start, because a -1 from any start
            // ends the whole calculation.
            longest[s] = cycle ? -1 : best;
            return longest[s];
        };
        int result = 0;
        // Start states already in the goal are skipped and contribute 0, so the result is 0 when
        // all of them are.
        for (int s : meet(f, avoiding)) {
            cycle = false;
            int length = mark[s] == 2 ? longest[s] : visit(s);
            if (length < 0 || cycle) {
                return -1;
            }
            result = std::max(result, length + 1);
        }
        return result;
    }

    StateSet meet(const StateSet& a, const StateSet& b) const {
        StateSet result;
        for (int s : a) {
            if (b.count(s) != 0) {
                result.insert(s);
            }
        }
        return result;
    }
    StateSet join(StateSet a, const StateSet& b) const {
        a.insert(b.begin(), b.end());
        return a;
    }
    StateSet complement(const StateSet& a) const {
        StateSet result;
        // Complements are taken within the legal states, so an illegal state belongs neither to a
        // set nor to its negation.
        for (int s : legal) {
            if (a.count(s) == 0) {
                result.insert(s);
            }
        }
        return result;
    }
    StateSet symmetric(const StateSet& a, const StateSet& b) const {
        return join(meet(a, complement(b)), meet(b, complement(a)));
    }

    StateSet legal;
    StateSet fair;
    StateSet reachable;

private:
    static int bound(node_ptr n) { return node_get_int(n); }

    // Kept by reference: the model must outlive the oracle, because the EG search still calls it.
    const ExplicitModel& m_;
    std::function<StateSet(node_ptr)> atom_;
    std::vector<std::vector<int>> preds_;
    std::vector<std::vector<int>> succs_;
};

} // namespace ctl_test

#endif
