// The past-LTL tableau: formulas are evaluated on a virtual time line on which a lasso's loop is
// unrolled once more per level of past nesting, future operators iterating forward and past
// operators backward over the virtual times their operands need.

#include "core/bmc/bmc_tableau.h"

#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/base/BaseEnc.h"
#include "core/node/node.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// Stands for an open upper end. It is one below INT_MAX so that end - from + 1 in forward_range
// still fits an int at from = 0, where it gives exactly INT_MAX.
const int INFINITY_TIME = INT_MAX - 1;

enum Kind { DISJUNCTION = 0, CONJUNCTION = 1 };

// Evaluates formulas for one fixed pair of k and l. An instance is cheap and short-lived, but its
// memo belongs to the symbol table, so results outlive it and serve later instances with the same
// bounds. On a loop, l must be smaller than k, because the loop length k - l is used as a divisor.
class Pltl {
public:
    Pltl(BeEnc_ptr enc, int k, int l)
        : enc_(enc), mgr_(BeEnc_get_be_manager(enc)), k_(k), l_(l),
          loop_(!Bmc_Utils_IsNoLoopback(l)) {
        BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
        nodes_ = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
        errors_ = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        table_ = BaseEnc_get_symb_table(BASE_ENC(enc));
        memo_ = Bmc_Tableau_get_handled_hash(table_, BMC_TABLEAU_MEMO_KEY);
    }

    be_ptr at(node_ptr f, int t) {
        // Y at time 0 asks for its operand at time -1 and becomes false through this test. Z must
        // be true there and so handles t == 0 itself.
        if (t < 0) {
            return Be_Falsity(mgr_);
        }
        // On a loop-free path X at time k asks for time k + 1, which does not exist and counts as
        // false. G is false at every time, since a finite prefix cannot prove it.
        if (!loop_ && (t > k_ || node_get_type(f) == G)) {
            return Be_Falsity(mgr_);
        }
        node_ptr key = bmc_tableau_memoization_get_key(nodes_, f, t, k_, l_);
        be_ptr known = bmc_tableau_memoization_lookup(memo_, key);
        if (known != nullptr) {
            return known;
        }
        int type = node_get_type(f);
        be_ptr result;
        switch (type) {
        case TRUE:
            return Be_Truth(mgr_);
        case FALSE:
            return Be_Falsity(mgr_);
        case DOT:
        case BIT:
        case ARRAY: // an element of a Boolean array
            return variable(f, t, false);
        case NOT:
            return variable(car(f), t, true);
        case AND:
            // The left operand gets a statement of its own so that it is built before the right
            // one; within a single argument list C++ would leave that order open.
            result = at(car(f), t);
            result = Be_And(mgr_, result, at(cdr(f), t));
            break;
        case OR:
            result = at(car(f), t);
            result = Be_Or(mgr_, result, at(cdr(f), t));
            break;
        case IFF:
            result = at(car(f), t);
            result = Be_Iff(mgr_, result, at(cdr(f), t));
            break;
        case U:
            result = evaluate(car(f), cdr(f), t, INFINITY_TIME, DISJUNCTION, 1);
            break;
        case F:
            result = evaluate(car(f), nullptr, t, INFINITY_TIME, DISJUNCTION, 1);
            break;
        case V:
            // The general scheme would accept q holding up to k with no p at all. That is right on
            // a loop, where the visited times repeat forever, but not on a finite prefix.
            result = loop_ ? evaluate(car(f), cdr(f), t, INFINITY_TIME, CONJUNCTION, 1)
                           : discharged_release(car(f), cdr(f), t);
            break;
        case G:
            result = evaluate(car(f), nullptr, t, INFINITY_TIME, CONJUNCTION, 1);
            break;
        case S:
            result = evaluate(car(f), cdr(f), t, 0, DISJUNCTION, -1);
            break;
        case O:
            result = evaluate(car(f), nullptr, t, 0, DISJUNCTION, -1);
            break;
        case T:
            result = evaluate(car(f), cdr(f), t, 0, CONJUNCTION, -1);
            break;
        case H:
            result = evaluate(car(f), nullptr, t, 0, CONJUNCTION, -1);
            break;
        case X:
            // A single time is passed through evaluate rather than directly to at, so that on a
            // loop t + 1 is folded back. For k = 3, l = 1 and an operand without past operators, t
            // = 2 leads to time 1.
            result = evaluate(car(f), nullptr, t + 1, t + 1, CONJUNCTION, 1);
            break;
        case Y:
            result = evaluate(car(f), nullptr, t - 1, t - 1, CONJUNCTION, 1);
            break;
        case Z:
            result =
                t == 0 ? Be_Truth(mgr_) : evaluate(car(f), nullptr, t - 1, t - 1, CONJUNCTION, 1);
            break;
        default:
            ErrorMgr_internal_error(errors_, "Unexpected operator, node type %d", type);
        }
        bmc_tableau_memoization_insert(memo_, key, result);
        return result;
    }

private:
    be_ptr variable(node_ptr name, int t, bool negated) {
        // Maps a virtual time to a real state: for k = 3 and l = 1, times 3, 4 and 5 read states
        // 1, 2 and 1. State k itself is never read on a loop.
        int read = (!loop_ || t < k_) ? t : l_ + (t - l_) % (k_ - l_);
        if (!loop_ && read == k_ && SymbTable_is_symbol_input_var(table_, name)) {
            return Be_Falsity(mgr_);
        }
        be_ptr var = BeEnc_name_to_timed(enc_, name, read);
        return negated ? Be_Not(mgr_, var) : var;
    }

    // Without a loop, p V q holds at t when it is discharged: some h in t .. k with p at h and
    // q at every time from t to h.
    be_ptr discharged_release(node_ptr p, node_ptr q, int t) {
        be_ptr result = Be_Falsity(mgr_);
        be_ptr q_so_far = Be_Truth(mgr_);
        for (int h = t; h <= k_; ++h) {
            // q_so_far must take in q at h before it is used, because q is still required at the
            // moment of discharge. For t = 0 and k = 1 the result is (p0 & q0) | (p1 & q0 & q1).
            q_so_far = Be_And(mgr_, q_so_far, at(q, h));
            result = Be_Or(mgr_, result, Be_And(mgr_, at(p, h), q_so_far));
        }
        return result;
    }

    // The times of a forward iteration on the lasso over an operand of past depth o: the first
    // time, the count, and the wrap of the time after the last unrolled copy of the loop.
    struct Range {
        int first;
        int count;
        int wrap_from; // the time after wrap_from - 1 is wrap_to
        int wrap_to;
    };
    Range forward_range(int from, int end, int o) const {
        // Each level of past nesting shifts the repeating part by one loop length, since the
        // operand may still see what came before the loop. For k = 3, l = 1 and o = 1 the window
        // from l1 to k1 - 1 is 3 to 4.
        int d = k_ - l_;
        int k1 = k_ + d * o;
        int l1 = l_ + d * o;
        while (end < from) {
            end += d;
        }
        Range r;
        r.first = from < k1 ? from : l1 + (from - l1) % d;
        // Before the window the range runs at most to its end; inside it one full turn is enough.
        // With l1 = 3 and k1 = 5, an open range from 0 visits 0 to 4, while one from 4 visits 4
        // and then 3.
        r.count = from < l1 ? std::min(end, k1 - 1) - from + 1 : std::min(d, end - from + 1);
        r.wrap_from = k1;
        r.wrap_to = l1;
        return r;
    }
    static int step_forward(int time, const Range& r) {
        return time + 1 == r.wrap_from ? r.wrap_to : time + 1;
    }

    be_ptr combine(Kind kind, be_ptr a, be_ptr b) {
        return kind == CONJUNCTION ? Be_And(mgr_, a, b) : Be_Or(mgr_, a, b);
    }

    // Computes all temporal operators but the loop-free release. With g null, f is joined over the
    // outer times. Otherwise g at each outer time h is joined, by the opposite connective, with f
    // at the times before h. A loop-free until from 0 with k = 2 gives q0 | (q1 & p0) | (q2 & p0 &
    // p1).
    be_ptr evaluate(node_ptr f, node_ptr g, int from, int to, Kind kind, int dir) {
        node_ptr outer = g != nullptr ? g : f;
        be_ptr result = kind == CONJUNCTION ? Be_Truth(mgr_) : Be_Falsity(mgr_);
        // The outer times.
        std::vector<int> times;
        if (!loop_) {
            int count = to == INFINITY_TIME ? k_ - from + 1 : std::abs(to - from) + 1;
            for (int i = 0, h = from; i < count; ++i, h += dir) {
                times.push_back(h);
            }
        } else if (dir == 1) {
            Range r = forward_range(from, to, Bmc_TableauPLTL_tau(outer));
            for (int i = 0, h = r.first; i < r.count; ++i, h = step_forward(h, r)) {
                times.push_back(h);
            }
        } else {
            // Backward times need no folding: the past always ends at 0, and times beyond k are
            // mapped to real states when a variable is read.
            for (int h = from; h >= to; --h) {
                times.push_back(h);
            }
        }
        for (int h : times) {
            be_ptr term;
            if (g == nullptr) {
                term = at(f, h);
            } else {
                term = at(g, h);
                Kind inner = kind == CONJUNCTION ? DISJUNCTION : CONJUNCTION;
                for (int i : inner_times(f, from, h, dir)) {
                    term = combine(inner, term, at(f, i));
                }
            }
            result = combine(kind, result, term);
        }
        return result;
    }

    // The times from the start towards h, h excluded.
    std::vector<int> inner_times(node_ptr f, int from, int h, int dir) const {
        std::vector<int> times;
        if (!loop_) {
            for (int i = 0, t = from; i < std::abs(h - from); ++i, t += dir) {
                times.push_back(t);
            }
        } else if (dir == -1) {
            for (int t = from; t > h; --t) {
                times.push_back(t);
            }
        } else {
            int d = k_ - l_;
            int o = Bmc_TableauPLTL_tau(f);
            int k2 = k_ + d * o;
            int l2 = l_ + d * o;
            int e = h;
            // An outer time that has wrapped can be smaller than the start, so whole turns are
            // added until the distance is right. For k = 3, l = 1, start 2 and h = 1, e becomes 3
            // and the operand is needed at time 2 alone.
            while (e < from) {
                e += d;
            }
            int first = from < k2 ? from : l2 + (from - l2) % d;
            int count = from < l2 ? std::min(k2, e) - from : std::min(d, e - from);
            for (int i = 0, t = first; i < count; ++i, t = (t + 1 == k2 ? l2 : t + 1)) {
                times.push_back(t);
            }
        }
        return times;
    }

    BeEnc_ptr enc_;
    Be_Manager_ptr mgr_;
    int k_;
    int l_;
    bool loop_;
    NodeMgr_ptr nodes_ = nullptr;
    ErrorMgr_ptr errors_ = nullptr;
    SymbTable_ptr table_ = nullptr;
    hash_ptr memo_ = nullptr;
};

} // namespace

// Takes the deeper operand and adds one for a past operator, so O (p & Y q) has depth 2. Future
// operators add nothing, because they do not lengthen the stretch before an operand starts to
// repeat.
int Bmc_TableauPLTL_tau(const node_ptr pltl_wff) {
    if (pltl_wff == nullptr) {
        return 0;
    }
    int type = node_get_type(pltl_wff);
    int depth;
    switch (type) {
    case TRUE:
    case FALSE:
    case DOT:
    case BIT:
    case ATOM:
    case NUMBER:
    case ARRAY:
        return 0;
    case AND:
    case OR:
    case IFF:
    case S:
    case U:
    case T:
    case V:
        depth = std::max(Bmc_TableauPLTL_tau(car(pltl_wff)), Bmc_TableauPLTL_tau(cdr(pltl_wff)));
        break;
    default:
        depth = Bmc_TableauPLTL_tau(car(pltl_wff));
        break;
    }
    switch (type) {
    case S:
    case T:
    case Y:
    case Z:
    case H:
    case O:
        return depth + 1;
    default:
        return depth;
    }
}

be_ptr Bmc_TableauPLTL_GetTableau(const BeEnc_ptr be_enc, const node_ptr pltl_wff, const int k,
                                  const int l) {
    return Pltl(be_enc, k, l).at(pltl_wff, 0);
}

be_ptr Bmc_TableauPLTL_GetAllTimeTableau(const BeEnc_ptr be_enc, const node_ptr pltl_wff,
                                         const int k) {
    Pltl tableau(be_enc, k, 0);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    be_ptr result = Be_Truth(mgr);
    // With loopback 0 the loop length is k, so this count reaches the end of the last unrolled
    // copy, after which values repeat. For k = 3 and past depth 1 it covers times 0 to 5.
    int times = k * (1 + Bmc_TableauPLTL_tau(pltl_wff));
    for (int t = 0; t < times; ++t) {
        result = Be_And(mgr, result, tableau.at(pltl_wff, t));
    }
    return result;
}
