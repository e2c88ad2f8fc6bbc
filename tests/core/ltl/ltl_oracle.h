/*
 * Decides whether a formula holds at position 0 of a lasso word by computing the truth value of
 * each subformula at every position of a finite unrolling. holds() fixes the word, the period and
 * the unrolled length, which the other methods read, so it must run before them. values() then
 * recurses over the formula and returns one vector of length_ entries per operator. Future
 * operators reduce to until() and past ones to since(), partly through negated duals, while
 * whatever is not handled as an operator goes to the atom callback.
 */
#ifndef TESTS_CORE_LTL_LTL_ORACLE_H
#define TESTS_CORE_LTL_LTL_ORACLE_H

// LTL with past operators evaluated on a lasso: the word s_0 ... s_{n-1} followed forever by
// s_l ... s_{n-1}. Every subformula's values become periodic one loop period after its operands'
// did, so the values are computed on an unrolling long enough for the deepest subformula, with
// the future operators closed over the last period.

#include "core/node/node.h"

#include <functional>
#include <vector>

namespace ltl_test {

struct Lasso {
    std::vector<int> states; // s_0 ... s_{n-1}
    // Must satisfy 0 <= loop < states.size(), which keeps the period at least 1.
    int loop = 0;            // s_{n-1} is followed by s_loop
};

class LtlOracle {
public:
    // atom(formula, state): the value of a formula without temporal operator at a state.
    explicit LtlOracle(std::function<bool(node_ptr, int)> atom) : atom_(std::move(atom)) {}

    bool holds(node_ptr f, const Lasso& w) {
        // Only the address is kept, so the lasso has to outlive this call; the next call replaces
        // it.
        word_ = &w;
        period_ = (int)w.states.size() - w.loop;
        // With 3 states, loop 1 and a formula of size 2, the period is 2 and the length 1 + 4 * 2
        // = 9.
        length_ = w.loop + (size(f) + 2) * period_;
        return values(f)[0];
    }

private:
    typedef std::vector<bool> Values;

    // Upper bound on the operator nesting depth, obtained by counting nodes. Counting too many
    // only lengthens the unrolling.
    static int size(node_ptr f) {
        if (f == nullptr) {
            return 0;
        }
        switch (node_get_type(f)) {
        case ATOM:
        case DOT:
        case NUMBER:
        case TRUE:
        case FALSE:
            return 1;
        default:
            return 1 + size(car(f)) + size(cdr(f));
        }
    }

    // Maps an unrolled position to its state. With 3 states and loop 1, position 4 gives 1 + (4 -
    // 1) % 2 = 2, the last state.
    int state_at(int i) const {
        int n = (int)word_->states.size();
        return i < n ? word_->states[(size_t)i]
                     : word_->states[(size_t)(word_->loop + (i - word_->loop) % period_)];
    }

    Values zip(const Values& a, const Values& b, const std::function<bool(bool, bool)>& op) const {
        Values v(a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            v[i] = op(a[i], b[i]);
        }
        return v;
    }
    // Strong until: b must eventually hold, so a holding forever without b yields false.
    Values until(const Values& a, const Values& b) const {
        Values v((size_t)length_);
        int last = length_ - period_;
        for (int i = last; i < length_; ++i) {
            bool result = false;
            // One trip round the period visits each position that can still follow, so finding no
            // b by then means there is none.
            for (int k = 0; k < period_; ++k) {
                // Wraps inside the last period: for length 9 and period 2, last is 7 and i = 8
                // visits 8, then 7.
                int j = last + (i - last + k) % period_;
                if (b[(size_t)j]) {
                    result = true;
                    break;
                }
                if (!a[(size_t)j]) {
                    break;
                }
            }
            v[(size_t)i] = result;
        }
        // Goes backwards because each value needs its successor's; the first step reads v[last],
        // filled in above.
        for (int i = last - 1; i >= 0; --i) {
            v[(size_t)i] = b[(size_t)i] || (a[(size_t)i] && v[(size_t)i + 1]);
        }
        return v;
    }
    Values since(const Values& a, const Values& b) const {
        Values v((size_t)length_);
        for (int i = 0; i < length_; ++i) {
            // Nothing precedes position 0, so there since holds only if b does.
            bool before = i > 0 && v[(size_t)i - 1];
            v[(size_t)i] = b[(size_t)i] || (a[(size_t)i] && before);
        }
        return v;
    }
    Values constant(bool value) const { return Values((size_t)length_, value); }
    static Values negate(const Values& a) {
        Values v(a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            v[i] = !a[i];
        }
        return v;
    }

    Values values(node_ptr f) {
        switch (node_get_type(f)) {
        case CONTEXT:
            return values(cdr(f));
        case TRUE:
            return constant(true);
        case FALSE:
            return constant(false);
        case NOT:
            return negate(values(car(f)));
        case AND:
            return zip(values(car(f)), values(cdr(f)), [](bool a, bool b) { return a && b; });
        case OR:
            return zip(values(car(f)), values(cdr(f)), [](bool a, bool b) { return a || b; });
        case IMPLIES:
            return zip(values(car(f)), values(cdr(f)), [](bool a, bool b) { return !a || b; });
        case IFF:
        case XNOR:
            return zip(values(car(f)), values(cdr(f)), [](bool a, bool b) { return a == b; });
        case XOR:
            return zip(values(car(f)), values(cdr(f)), [](bool a, bool b) { return a != b; });
        case X: {
            Values a = values(car(f));
            Values v((size_t)length_);
            for (int i = 0; i < length_; ++i) {
                // The final position is followed by the start of the last period, not by the end
                // of the word.
                v[(size_t)i] = i + 1 < length_ ? a[(size_t)i + 1] : a[(size_t)(length_ - period_)];
            }
            return v;
        }
        case Y:
        case Z: {
            Values a = values(car(f));
            Values v((size_t)length_);
            // Y and Z differ only at position 0, which has no predecessor: Y is false there and Z
            // true.
            v[0] = node_get_type(f) == Z;
            for (int i = 1; i < length_; ++i) {
                v[(size_t)i] = a[(size_t)i - 1];
            }
            return v;
        }
        case U:
            return until(values(car(f)), values(cdr(f)));
        case F:
            return until(constant(true), values(car(f)));
        case G:
            return negate(until(constant(true), negate(values(car(f)))));
        case V:
            // Dual of until: a V b is !(!a U !b), so b holding forever suffices.
            return negate(until(negate(values(car(f))), negate(values(cdr(f)))));
        case S:
            return since(values(car(f)), values(cdr(f)));
        case O:
            return since(constant(true), values(car(f)));
        case H:
            return negate(since(constant(true), negate(values(car(f)))));
        case T:
            return negate(since(negate(values(car(f))), negate(values(cdr(f)))));
        // The whole formula goes to the callback, so a temporal operator nested below such a node
        // is not evaluated here.
        default: {
            Values v((size_t)length_);
            for (int i = 0; i < length_; ++i) {
                v[(size_t)i] = atom_(f, state_at(i));
            }
            return v;
        }
        }
    }

    std::function<bool(node_ptr, int)> atom_;
    const Lasso* word_ = nullptr;
    int period_ = 1;
    int length_ = 1;
};

} // namespace ltl_test

#endif
