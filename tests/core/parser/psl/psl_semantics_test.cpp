// The translation of PSL into LTL and CTL against direct evaluators: generated properties over
// three propositions, kept when the handled subset accepts them, are evaluated by a PSL evaluator
// that follows the language's own definitions (SEREs match finite segments) on random lasso words
// and, once converted, by an LTL evaluator on the same words; OBE properties likewise against a
// CTL evaluator on small random Kripke structures.

#include "core/parser/psl/psl_conv.h"
#include "core/parser/psl/psl_node.h"
#include "tests/core/parser/parser_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace psl_semantics {

// An infinite word u v v v ...: letters of three bits (p, q, r), the loop starting at loop.
struct Lasso {
    // One letter for each position of the prefix and of one round of the loop. Bit 1 is p, bit 2
    // is q and bit 4 is r.
    std::vector<unsigned> letters;
    // Index of the first letter of the repeated part. It must be less than the number of letters,
    // because the loop length is used as a divisor.
    long loop;

    long size() const { return (long)letters.size(); }
    // Maps any position to the stored one with the same future. With 5 letters and the loop at 2,
    // position 7 becomes 2 + (7 - 2) % 3 = 4.
    long fold(long k) const { return k < size() ? k : loop + (k - loop) % (size() - loop); }
    unsigned at(long k) const { return letters[(size_t)fold(k)]; }
};

// Holds both evaluators for one word: holds() reads the PSL tree as written, ltl() the converted
// one. They share only the lookup of names, so a mistake in the translation is not repeated on the
// other side. The caches are keyed by node and folded position and make sense for this word alone.
class Semantics {
public:
    Semantics(BrannocEnv_ptr env, const Lasso& word) : word_(word) {
        strings_ = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
        // The longest segment length tracked when matching SEREs. A word of 4 letters gives 96,
        // and longer matches are not recorded.
        horizon_ = 24 * word.size();
    }

    // The value of a proposition, a bound replicator identifier or a constant.
    bool atom_value(node_ptr e, long k) {
        const std::string name = UStringMgr_get_string_text((string_ptr)car(e));
        auto bound = bindings_.find(name);
        // Bound identifiers come first, since the PSL tree still contains its replicators and
        // their names do not occur among the letters.
        if (bound != bindings_.end()) {
            return bound->second;
        }
        const unsigned letter = word_.at(k);
        if (name == "p") {
            return (letter & 1) != 0;
        }
        if (name == "q") {
            return (letter & 2) != 0;
        }
        if (name == "r") {
            return (letter & 4) != 0;
        }
        // The generators write only p, q, r and bound identifiers, so another name means that a
        // binding was lost or that the conversion left one behind.
        ADD_FAILURE() << "unknown name " << name;
        return false;
    }

    // The PSL formula at position k, by the language's definitions. Its value depends on the
    // position only through the letters from it on, so positions are folded for the cache.
    bool holds(node_ptr e, long k) {
        // While a replicator is being evaluated, the value also depends on its binding, which the
        // key does not contain. A cached result from i = false would be returned for i = true, so
        // the cache is bypassed.
        if (!bindings_.empty()) {
            return evaluate(e, k);
        }
        // Folding makes the key finite: positions one loop length apart share an entry.
        auto key = std::make_pair(e, word_.fold(k));
        auto cached = holds_cache_.find(key);
        if (cached != holds_cache_.end()) {
            return cached->second;
        }
        const bool value = evaluate(e, word_.fold(k));
        holds_cache_[key] = value;
        return value;
    }

private:
    bool evaluate(node_ptr e, long k) {
        const int op = node_get_type(e);
        // Looking this far ahead visits each distinct suffix that can be reached from k: after
        // size() steps the loop has been passed completely, and further positions repeat earlier
        // ones.
        const long span = word_.size() + 1;
        switch (op) {
        case TRUE:
            return true;
        case FALSE:
            return false;
        case ATOM:
            return atom_value(e, k);
        case NOT:
        case PSL_OP_TILDE:
            return !holds(car(e), k);
        case AND:
            return holds(car(e), k) && holds(cdr(e), k);
        case OR:
        case PSL_OP_OR_WORD:
            return holds(car(e), k) || holds(cdr(e), k);
        case IMPLIES:
            return !holds(car(e), k) || holds(cdr(e), k);
        case IFF:
        case XNOR:
            return holds(car(e), k) == holds(cdr(e), k);
        case XOR:
        case PSL_OP_CARET:
            return holds(car(e), k) != holds(cdr(e), k);
        case PSL_OP_ITE:
            // The left child pairs the condition with the first branch, and the right child is the
            // other branch.
            return holds(car(car(e)), k) ? holds(cdr(car(e)), k) : holds(cdr(e), k);
        case G:
        case PSL_OP_ALWAYS:
            for (long j = k; j <= k + span; ++j) {
                if (!holds(car(e), j)) {
                    return false;
                }
            }
            return true;
        case PSL_OP_NEVER:
            for (long j = k; j <= k + span; ++j) {
                if (holds(car(e), j)) {
                    return false;
                }
            }
            return true;
        case F:
        case PSL_OP_EVENTUALLY_S:
            for (long j = k; j <= k + span; ++j) {
                if (holds(car(e), j)) {
                    return true;
                }
            }
            return false;
        case PSL_OP_UNTIL_S:
        case PSL_OP_UNTIL:
        case PSL_OP_UNTIL_SI:
        case PSL_OP_UNTIL_I:
        case PSL_OP_W: {
            // The overlapping forms need both operands at the position where the wait ends. With p
            // at 0 and 1 and q at 1, "p until_ q" ends at 1; with p at 0 only it fails there,
            // while plain until succeeds.
            const bool overlapping = op == PSL_OP_UNTIL_SI || op == PSL_OP_UNTIL_I;
            const bool weak = op != PSL_OP_UNTIL_S && op != PSL_OP_UNTIL_SI;
            for (long j = k; j <= k + span; ++j) {
                // The end is tested before the left operand, because in the plain forms the left
                // operand need not hold at the position where the right one does.
                if (holds(cdr(e), j) && (!overlapping || holds(car(e), j))) {
                    return true;
                }
                if (!holds(car(e), j)) {
                    return false;
                }
            }
            // Running out of positions means that the left operand held throughout and the right
            // one never came. That satisfies the weak forms and violates the strong ones.
            return weak;
        }
        case PSL_OP_BEFORE_S:
        case PSL_OP_BEFORE:
        case PSL_OP_BEFORE_SI:
        case PSL_OP_BEFORE_I: {
            // a before b: a holds strictly before (or, overlapping, no later than) b.
            const bool overlapping = op == PSL_OP_BEFORE_SI || op == PSL_OP_BEFORE_I;
            const bool weak = op == PSL_OP_BEFORE || op == PSL_OP_BEFORE_I;
            for (long j = k; j <= k + span; ++j) {
                const bool a = holds(car(e), j), b = holds(cdr(e), j);
                // When both operands hold at the same position, the strict forms fall through to
                // the test of b and fail, whereas the overlapping ones succeed.
                if (a && (overlapping || !b)) {
                    return true;
                }
                if (b) {
                    return false;
                }
            }
            // Neither operand occurred on the whole word, so only strength decides.
            return weak;
        }
        case PSL_OP_REPLICATED:
            return replicated(e, k);
        default:
            break;
        }
        // These families span several operator codes and are recognised by predicate after the
        // switch.
        if (psl_node_is_extended_next(e) || op == X) {
            return next(e, k);
        }
        if (psl_node_is_suffix_implication(e)) {
            return suffix(e, k);
        }
        if (psl_node_is_sere(e)) {
            // A SERE standing as a property holds when some segment starting at this position
            // matches it.
            return matches(e, k);
        }
        // An operator without a rule fails the test, so an extended generator cannot pass on an
        // arbitrary value.
        ADD_FAILURE() << "the evaluator has no rule for operator " << op;
        return false;
    }

public:
    // The LTL formula at position k (core operators only).
    bool ltl(node_ptr e, long k) {
        const int op = node_get_type(e);
        // Codes from 1000 on belong to PSL. One found here means that the conversion left an
        // operator untranslated.
        if (op >= 1000) {
            ADD_FAILURE() << "PSL operator " << op << " left in a core formula";
            return false;
        }
        const long i = word_.fold(k);
        auto key = std::make_pair(e, i);
        auto cached = ltl_cache_.find(key);
        if (cached != ltl_cache_.end()) {
            return cached->second;
        }
        bool value = false;
        const long span = word_.size() + 1;
        switch (op) {
        case X:
            // i + 1 may lie one past the last letter. The recursive call folds it back to the
            // start of the loop.
            value = ltl(car(e), i + 1);
            break;
        case G:
            value = true;
            for (long j = i; j <= i + span && value; ++j) {
                value = ltl(car(e), j);
            }
            break;
        case F:
            for (long j = i; j <= i + span && !value; ++j) {
                value = ltl(car(e), j);
            }
            break;
        // Core U is strong: if the right operand does not turn up within the span, value keeps its
        // initial false.
        case U:
            for (long j = i; j <= i + span; ++j) {
                if (ltl(cdr(e), j)) {
                    value = true;
                    break;
                }
                if (!ltl(car(e), j)) {
                    break;
                }
            }
            break;
        case CASE:
            // CASE packs its operands as the PSL conditional does: condition and first branch on
            // the left, the rest on the right.
            value = ltl(car(car(e)), i) ? ltl(cdr(car(e)), i) : ltl(cdr(e), i);
            break;
        case NOT:
            value = !ltl(car(e), i);
            break;
        case AND:
            value = ltl(car(e), i) && ltl(cdr(e), i);
            break;
        case OR:
            value = ltl(car(e), i) || ltl(cdr(e), i);
            break;
        case IMPLIES:
            value = !ltl(car(e), i) || ltl(cdr(e), i);
            break;
        case IFF:
        case XNOR:
            value = ltl(car(e), i) == ltl(cdr(e), i);
            break;
        case XOR:
            value = ltl(car(e), i) != ltl(cdr(e), i);
            break;
        case TRUE:
            value = true;
            break;
        case FALSE:
            value = false;
            break;
        case ATOM:
            value = atom_value(e, i);
            break;
        default:
            ADD_FAILURE() << "the LTL evaluator has no rule for operator " << op;
        }
        ltl_cache_[key] = value;
        return value;
    }

private:
    bool replicated(node_ptr e, long k) {
        node_ptr replicator = psl_node_repl_prop_get_replicator(e);
        // The identifier is an atom, so its left child is the name under which atom_value looks up
        // the binding.
        const std::string id =
            UStringMgr_get_string_text((string_ptr)car(psl_node_get_replicator_id(replicator)));
        const bool all = node_get_type(replicator) == PSL_OP_FORALL;
        // Starts from the neutral value: true for the conjunction of forall, false for the
        // disjunction of forany.
        bool result = all;
        // The values are fixed to the two Booleans, which fits the generator: it writes only "in
        // boolean".
        for (bool value : {false, true}) {
            bindings_[id] = value;
            const bool instance = holds(psl_node_repl_prop_get_property(e), k);
            result = all ? (result && instance) : (result || instance);
        }
        // Removes the binding so that the name does not leak out of its scope. Once no binding is
        // left, holds() uses its cache again.
        bindings_.erase(id);
        return result;
    }

    // The positions from k on where b holds, up to the count-th one; fewer when they run out.
    std::vector<long> occurrences(node_ptr b, long k, int count) {
        std::vector<long> found;
        // If b holds in the loop, it comes back once per round, so this many positions suffice for
        // count occurrences. With 4 letters and count 3 the search goes 20 positions past k.
        const long limit = k + (long)(count + 1) * (word_.size() + 1);
        for (long j = k; j <= limit && (int)found.size() < count; ++j) {
            if (holds(b, j)) {
                found.push_back(j);
            }
        }
        return found;
    }

    bool next(node_ptr e, long k) {
        const int op = node_get_type(e);
        node_ptr f = psl_node_extended_next_get_expr(e);
        node_ptr when = psl_node_extended_next_get_when(e);
        node_ptr b = psl_node_extended_next_get_condition(e);
        auto number = [](node_ptr x) { return psl_node_number_get_value(x); };
        switch (op) {
        case X:
        case PSL_OP_X:
        case PSL_OP_X_S:
        case PSL_OP_NEXT:
        case PSL_OP_NEXT_S:
            // Without a count the step is 1, and a count of 0 stays at the current position. Weak
            // and strong forms coincide because the word is infinite and the target position
            // exists.
            return holds(f, k + (when == nullptr ? 1 : std::max(0, number(when))));
        case PSL_OP_NEXT_A:
        case PSL_OP_NEXT_A_S:
        case PSL_OP_NEXT_E:
        case PSL_OP_NEXT_E_S: {
            const bool all = op == PSL_OP_NEXT_A || op == PSL_OP_NEXT_A_S;
            for (int m = number(psl_node_range_get_low(when));
                 m <= number(psl_node_range_get_high(when)); ++m) {
                // Stops at the first position that settles the answer: a false one for the "a"
                // forms, a true one for the "e" forms. If none does, the answer is all itself.
                if (holds(f, k + m) != all) {
                    return !all;
                }
            }
            return all;
        }
        default:
            break;
        }
        // next_event: f at the m-th position from k on (k included) where b holds; a missing
        // occurrence makes the weak forms true and the strong ones false.
        const bool strong =
            op == PSL_OP_NEXT_EVENT_S || op == PSL_OP_NEXT_EVENT_A_S || op == PSL_OP_NEXT_EVENT_E_S;
        int low = 1, high = 1;
        bool all = true;
        if (op == PSL_OP_NEXT_EVENT || op == PSL_OP_NEXT_EVENT_S) {
            // A single occurrence is a range of one, and with all left true the result is simply
            // the value of f there.
            low = high = when == nullptr ? 1 : number(when);
        } else {
            low = number(psl_node_range_get_low(when));
            high = number(psl_node_range_get_high(when));
            all = op == PSL_OP_NEXT_EVENT_A || op == PSL_OP_NEXT_EVENT_A_S;
        }
        std::vector<long> found = occurrences(b, k, high);
        for (int m = low; m <= high; ++m) {
            // Occurrences are numbered from 1. For next_event_a!(b)[1:3] with two occurrences
            // found, m = 3 has none, counts as false and makes the whole property false.
            const bool value = m <= (int)found.size() ? holds(f, found[(size_t)m - 1]) : !strong;
            if (value != all) {
                return !all;
            }
        }
        return all;
    }

    bool suffix(node_ptr e, long k) {
        node_ptr premise = psl_node_suffix_implication_get_premise(e);
        node_ptr consequence = psl_node_suffix_implication_get_consequence(e);
        const bool overlap = node_get_type(e) == PSL_OP_SUFFIX_OVERLAP;
        // Contains each length at which the premise can end, not just the shortest. The
        // consequence is owed after every one of them.
        const Lengths lengths = ends(premise, k);
        // Starts at 1, so a premise that matches only the empty segment triggers nothing.
        for (long length = 1; length <= horizon_; ++length) {
            if (!lengths[(size_t)length]) {
                continue;
            }
            // For a premise of length 2 matched from position 3, |-> starts the consequence at 4,
            // on the last letter of the match, and |=> at 5.
            const long start = k + (overlap ? length - 1 : length);
            const bool held = psl_node_is_sere(consequence) ? matches(consequence, start)
                                                            : holds(consequence, start);
            if (!held) {
                return false;
            }
        }
        // Also reached when the premise matched nowhere, in which case the implication holds
        // without the consequence having been examined.
        return true;
    }

    // The lengths of the segments from position k on that the SERE matches, as flags up to a
    // bound far beyond any shortest match (a shortest match visits each pair of an automaton
    // state of the SERE and a letter of the lasso at most once). They depend on k only through
    // the letters from k on.
    using Lengths = std::vector<char>;

    // Returns a reference into the cache. References to elements of a std::map survive later
    // insertions, which matters because the recursion adds entries while a caller still reads its
    // own.
    const Lengths& ends(node_ptr s, long k) {
        const long i = word_.fold(k);
        auto key = std::make_pair(s, i);
        auto cached = ends_cache_.find(key);
        if (cached != ends_cache_.end()) {
            return cached->second;
        }
        // Index 0 stands for the empty segment and index n for the n letters from i on.
        Lengths result((size_t)horizon_ + 1, 0);
        const int op = s != nullptr ? node_get_type(s) : TRUE;
        // The lengths of a continuation from every length reached so far.
        auto then = [&](const Lengths& first, node_ptr next, long overlap) {
            // If first reaches length 2 and the continuation matches 3 letters, concatenation
            // gives 2 + 3 = 5. Fusion shares one letter and gives 4.
            Lengths joined((size_t)horizon_ + 1, 0);
            for (long a = 0; a <= horizon_; ++a) {
                // A fusion needs a letter to share, so an empty first part contributes nothing.
                if (!first[(size_t)a] || a < overlap) {
                    continue;
                }
                const Lengths& rest = ends(next, i + a - overlap);
                for (long b = 0; a - overlap + b <= horizon_; ++b) {
                    if (rest[(size_t)b]) {
                        joined[(size_t)(a - overlap + b)] = 1;
                    }
                }
            }
            return joined;
        };
        switch (op) {
        case PSL_OP_SERE_BRACES:
            if (psl_node_is_sere(car(s))) {
                result = ends(car(s), i);
            } else if (holds(car(s), i)) {
                // A proposition in braces takes exactly one letter, the one at i.
                result[1] = 1;
            }
            break;
        case PSL_OP_SERE_CONCAT:
            result = then(Lengths(ends(car(s), i)), cdr(s), 0);
            break;
        case PSL_OP_SERE_FUSION:
            result = then(Lengths(ends(car(s), i)), cdr(s), 1);
            break;
        case PSL_OP_SERE_COMPOUND: {
            node_ptr inner = car(s);
            // The node wraps the actual operator, whose children are the two operands; both are
            // measured from the same start.
            const Lengths left = ends(car(inner), i), right = ends(cdr(inner), i);
            for (long a = 0; a <= horizon_; ++a) {
                for (long b = 0; b <= horizon_; ++b) {
                    if (!left[(size_t)a] || !right[(size_t)b]) {
                        continue;
                    }
                    if (node_get_type(inner) == AND) {
                        // With operand lengths 2 and 5, "&" lets the shorter one end early and
                        // gives 5, "&&" needs equal lengths and gives none, and "|" gives both.
                        result[(size_t)std::max(a, b)] = 1;
                    } else if (node_get_type(inner) == PSL_OP_DOUBLE_AMP && a == b) {
                        result[(size_t)a] = 1;
                    }
                }
                // Alternation looks at one length at a time and so stands outside the loop over b.
                if (node_get_type(inner) == OR && (left[(size_t)a] || right[(size_t)a])) {
                    result[(size_t)a] = 1;
                }
            }
            break;
        }
        case PSL_OP_SERE_REPEAT:
            result = repeat(s, i);
            break;
        default:
            // A propositional element written without braces.
            if (holds(s, i)) {
                result[1] = 1;
            }
        }
        // Stored only after the recursion is done, and the reference to the stored copy is what
        // the caller receives.
        return ends_cache_[key] = result;
    }

    bool matches(node_ptr s, long k) {
        const Lengths& lengths = ends(s, k);
        // Index 0 is included: a SERE that accepts the empty segment, such as p[*], matches at any
        // position.
        return std::find(lengths.begin(), lengths.end(), 1) != lengths.end();
    }

    Lengths repeat(node_ptr s, long i) {
        node_ptr kind = car(s);
        // Null for a bare [*] or [+], which repeats an arbitrary letter.
        node_ptr body = car(kind);
        node_ptr count = cdr(s);
        // One more repetition after each length reached.
        auto step = [&](const Lengths& reached) {
            Lengths next((size_t)horizon_ + 1, 0);
            for (long a = 0; a <= horizon_; ++a) {
                if (!reached[(size_t)a]) {
                    continue;
                }
                if (body == nullptr) {
                    if (a + 1 <= horizon_) {
                        // An arbitrary letter needs no test: each repetition just lengthens the
                        // segment by one.
                        next[(size_t)(a + 1)] = 1;
                    }
                    continue;
                }
                const Lengths& more = ends(body, i + a);
                for (long b = 0; a + b <= horizon_; ++b) {
                    if (more[(size_t)b]) {
                        next[(size_t)(a + b)] = 1;
                    }
                }
            }
            return next;
        };
        Lengths start((size_t)horizon_ + 1, 0);
        // Before any repetition only the empty segment has been reached.
        start[0] = 1;
        if (count != nullptr) {
            Lengths reached = start;
            // An exact count applies the step that many times, so p[*3] keeps only segments made
            // of three repetitions. The count must be a plain number, which is what the generator
            // writes.
            for (int m = 0; m < psl_node_number_get_value(count); ++m) {
                reached = step(reached);
            }
            return reached;
        }
        // Any number of repetitions, at least one for [+].
        Lengths all = node_get_type(kind) == PSL_OP_REP_STAR ? start : Lengths(start.size(), 0);
        Lengths frontier = start;
        for (;;) {
            Lengths next = step(frontier);
            bool grew = false;
            for (size_t a = 0; a < next.size(); ++a) {
                if (next[a] && !all[a]) {
                    all[a] = 1;
                    grew = true;
                }
            }
            // Ends when a further repetition adds no new length. That must happen, since flags are
            // only ever set and there are horizon_ + 1 of them. A body that matches the empty
            // segment therefore does not loop forever.
            if (!grew) {
                return all;
            }
            frontier = next;
        }
    }

    // A copy, so the evaluator does not depend on the lifetime of the word it was given.
    Lasso word_;
    UStringMgr_ptr strings_;
    long horizon_;
    std::map<std::string, bool> bindings_;
    std::map<std::pair<node_ptr, long>, Lengths> ends_cache_;
    std::map<std::pair<node_ptr, long>, bool> ltl_cache_;
    std::map<std::pair<node_ptr, long>, bool> holds_cache_;
};

// A Kripke structure: successors and labels of a few states.
struct Kripke {
    // Successor indices for each state. The generator gives a state at least one, so every path
    // can be continued, as CTL assumes; the same successor may be listed twice.
    std::vector<std::vector<int>> next;
    // The propositions true in each state, with the same bits as a letter of Lasso.
    std::vector<unsigned> label;
};

// CTL over a Kripke structure; PSL operators only where allowed.
class CtlEvaluator {
public:
    // One class serves both sides of the comparison. With psl_allowed false, a PSL operator in the
    // converted formula is a test failure instead of being evaluated.
    CtlEvaluator(const Kripke& k, bool psl_allowed) : k_(k), psl_(psl_allowed) {}

    // Returns one flag per state, computed bottom up from the states of the subformulas. The
    // bindings come from the caller by reference, so that a replicator deep in the tree can set
    // them for its body.
    std::vector<bool> sat(node_ptr e, std::map<std::string, bool>& bindings) {
        const int op = node_get_type(e);
        const size_t n = k_.label.size();
        std::vector<bool> result(n, false);
        if (op >= 1000 && !psl_) {
            ADD_FAILURE() << "PSL operator " << op << " left in a core formula";
            return result;
        }
        auto child = [&](node_ptr c) { return sat(c, bindings); };
        auto pointwise = [&](auto f) {
            // A unary operator has no right child. Its left result is passed twice and the
            // function ignores the second argument.
            std::vector<bool> l = child(car(e)), r = cdr(e) ? child(cdr(e)) : l;
            for (size_t s = 0; s < n; ++s) {
                result[s] = f(l[s], r[s]);
            }
            return result;
        };
        switch (op) {
        case TRUE:
            return std::vector<bool>(n, true);
        case FALSE:
        case FAILURE: // the last case of a conditional, never chosen
            return result;
        case ATOM: {
            const std::string name = UStringMgr_get_string_text((string_ptr)car(e));
            // A bound identifier has the same value in every state, unlike a proposition read from
            // the labels.
            if (bindings.count(name) != 0) {
                return std::vector<bool>(n, bindings[name]);
            }
            const unsigned bit = name == "p" ? 1 : name == "q" ? 2 : 4;
            for (size_t s = 0; s < n; ++s) {
                result[s] = (k_.label[s] & bit) != 0;
            }
            return result;
        }
        case NOT:
        case PSL_OP_TILDE:
            return pointwise([](bool a, bool) { return !a; });
        case AND:
            return pointwise([](bool a, bool b) { return a && b; });
        case OR:
        case PSL_OP_OR_WORD:
            return pointwise([](bool a, bool b) { return a || b; });
        case IMPLIES:
            return pointwise([](bool a, bool b) { return !a || b; });
        case IFF:
        case XNOR:
            return pointwise([](bool a, bool b) { return a == b; });
        case XOR:
        case PSL_OP_CARET:
            return pointwise([](bool a, bool b) { return a != b; });
        case CASE:
        case PSL_OP_ITE: {
            // The three parts are evaluated for all states first and the choice is then made state
            // by state.
            std::vector<bool> c = child(car(car(e))), t = child(cdr(car(e))), o = child(cdr(e));
            for (size_t s = 0; s < n; ++s) {
                result[s] = c[s] ? t[s] : o[s];
            }
            return result;
        }
        case EX:
        case AX: {
            std::vector<bool> f = child(car(e));
            for (size_t s = 0; s < n; ++s) {
                // Neutral starting values, so one pass over the successors answers both the "some"
                // and the "every" question.
                bool any = false, every = true;
                for (int t : k_.next[s]) {
                    any = any || f[(size_t)t];
                    every = every && f[(size_t)t];
                }
                result[s] = op == EX ? any : every;
            }
            return result;
        }
        case EF:
        case AF:
        case EU:
        case AU: {
            // Least fixpoints: f, or (a and some or every successor already in).
            const bool until = op == EU || op == AU;
            const bool every = op == AF || op == AU;
            // EF and AF are the until forms with a left operand that is true everywhere, which
            // lets the four share one loop.
            std::vector<bool> a = until ? child(car(e)) : std::vector<bool>(n, true);
            std::vector<bool> goal = child(until ? cdr(e) : car(e));
            result = goal;
            // On a chain 0 to 1 to 2 with the goal in 2, the first pass adds 1, the second adds 0
            // and the third changes nothing and ends the loop. States are only added, so it
            // terminates.
            for (bool grew = true; grew;) {
                grew = false;
                for (size_t s = 0; s < n; ++s) {
                    // States already in are settled, and one where the left operand fails can
                    // enter only through the goal.
                    if (result[s] || !a[s]) {
                        continue;
                    }
                    bool any = false, all = true;
                    for (int t : k_.next[s]) {
                        any = any || result[(size_t)t];
                        all = all && result[(size_t)t];
                    }
                    if (every ? all : any) {
                        result[s] = grew = true;
                    }
                }
            }
            return result;
        }
        case EG:
        case AG: {
            std::vector<bool> f = child(car(e));
            // Greatest fixpoint: begins with the states where f holds and removes those that have
            // no surviving successor (EG) or have lost at least one (AG). Starting from the empty
            // set would give the wrong answer on cycles.
            result = f;
            for (bool shrank = true; shrank;) {
                shrank = false;
                for (size_t s = 0; s < n; ++s) {
                    if (!result[s]) {
                        continue;
                    }
                    bool any = false, all = true;
                    for (int t : k_.next[s]) {
                        any = any || result[(size_t)t];
                        all = all && result[(size_t)t];
                    }
                    if (!(op == AG ? all : any)) {
                        result[s] = false;
                        shrank = true;
                    }
                }
            }
            return result;
        }
        case PSL_OP_REPLICATED: {
            node_ptr replicator = psl_node_repl_prop_get_replicator(e);
            const std::string id =
                UStringMgr_get_string_text((string_ptr)car(psl_node_get_replicator_id(replicator)));
            const bool all = node_get_type(replicator) == PSL_OP_FORALL;
            // The neutral value in each state, true for forall and false for forany, is then
            // combined with the body evaluated under each binding.
            result = std::vector<bool>(n, all);
            for (bool value : {false, true}) {
                bindings[id] = value;
                std::vector<bool> instance = child(psl_node_repl_prop_get_property(e));
                for (size_t s = 0; s < n; ++s) {
                    result[s] = all ? (result[s] && instance[s]) : (result[s] || instance[s]);
                }
            }
            bindings.erase(id);
            return result;
        }
        default:
            ADD_FAILURE() << "the CTL evaluator has no rule for operator " << op;
            return result;
        }
    }

private:
    // A reference: the structure must outlive the evaluator.
    const Kripke& k_;
    bool psl_;
};

// Generates random texts rather than trees, so the properties come through the real reader. Texts
// that are not readable or not handled are dropped, which lets the generators stay simple.
class PslSemanticsTest : public ParserEnv {
protected:
    // Draws from 0 to bound - 1, and bound must be positive. The plain remainder is used because
    // the output of mt19937 is fixed by the C++ standard, while that of the library's
    // distributions is not.
    int below(int bound) { return (int)(rng() % (unsigned)bound); }

    std::string prop() {
        static const char* const props[] = {"p", "q", "r", "!p", "(q & r)", "(p | !r)", "TRUE"};
        // The number must match the length of the table above.
        return props[below(7)];
    }

    // The depth limits nesting: each recursive call passes one less, and depth 0 is a single
    // proposition.
    std::string sere(int depth) {
        if (depth == 0) {
            return prop();
        }
        const std::string b = prop();
        switch (below(12)) {
        case 0:
        case 1:
            return sere(depth - 1) + " ; " + sere(depth - 1);
        case 2:
            return "{" + sere(depth - 1) + "} : {" + sere(depth - 1) + "}";
        case 3:
            return "{" + sere(depth - 1) + "} & {" + sere(depth - 1) + "}";
        case 4:
            return "{" + sere(depth - 1) + "} && {" + sere(depth - 1) + "}";
        case 5:
            return "{" + sere(depth - 1) + "} | {" + sere(depth - 1) + "}";
        case 6:
            // Counts from 1 to 3, always as one number, since repeat() reads the count as a number
            // and not as a range.
            return b + "[*" + std::to_string(1 + below(3)) + "]";
        case 7:
            return b + "[*]";
        case 8:
            return b + "[+]";
        case 9:
            return below(2) == 0 ? "[*]" : "[+]";
        case 10:
            return "{" + sere(depth - 1) + "}";
        default:
            return b;
        }
    }

    // A premise: propositional elements and counted stars in a chain.
    std::string premise() {
        std::string text;
        // One to three elements, each with a one in three chance of a count of 1 or 2, for
        // instance "p ; (q & r)[*2] ; r".
        for (int i = 0, n = 1 + below(3); i < n; ++i) {
            text += (i == 0 ? "" : " ; ") + prop();
            if (below(3) == 0) {
                text += "[*" + std::to_string(1 + below(2)) + "]";
            }
        }
        return text;
    }

    // The lower bound is 0 for next_a and next_e, where 0 is the current position, but 1 for the
    // next_event forms, whose occurrences are numbered from 1. The width is 0 to 2, so range(1)
    // can reach "3:5".
    std::string range(int low_min) {
        int low = low_min + below(3);
        return std::to_string(low) + ":" + std::to_string(low + below(3));
    }

    std::string ltl(int depth) {
        // Besides the depth limit, one call in six stops early, which mixes shallow and deep
        // operands.
        if (depth == 0 || below(6) == 0) {
            return prop();
        }
        const std::string f = ltl(depth - 1);
        // The depth is part of the name, so nested replicators bind different identifiers. With
        // equal names the inner one would erase the outer one's binding when it finishes.
        const std::string id = "i" + std::to_string(depth);
        // Only 0 to 23 have a case. The remaining draws return f unchanged, which keeps formulas
        // short.
        switch (below(30)) {
        case 0:
            return "!(" + f + ")";
        case 1:
            return "(" + f + " & " + ltl(depth - 1) + ")";
        case 2:
            return "(" + f + " | " + ltl(depth - 1) + ")";
        case 3:
            return "(" + f + " -> " + ltl(depth - 1) + ")";
        case 4:
            return "(" + f + " <-> " + ltl(depth - 1) + ")";
        case 5:
            return "(" + f + " xor " + ltl(depth - 1) + ")";
        case 6: {
            static const char* const ops[] = {"X", "X!", "next", "next!"};
            return std::string(ops[below(4)]) + " (" + f + ")";
        }
        case 7: {
            static const char* const ops[] = {"X", "X!", "next", "next!"};
            // Counts from 0 to 3, which includes the case where next does not move at all.
            return std::string(ops[below(4)]) + "[" + std::to_string(below(4)) + "](" + f + ")";
        }
        case 8: {
            static const char* const ops[] = {"next_a", "next_a!", "next_e", "next_e!"};
            return std::string(ops[below(4)]) + "[" + range(0) + "](" + f + ")";
        }
        case 9: {
            static const char* const ops[] = {"next_event", "next_event!"};
            // Half of the texts leave the count out, to cover the default of the first occurrence.
            std::string count = below(2) == 0 ? "" : "[" + std::to_string(1 + below(3)) + "]";
            return std::string(ops[below(2)]) + "(" + prop() + ")" + count + "(" + f + ")";
        }
        case 10: {
            static const char* const ops[] = {"next_event_a", "next_event_a!", "next_event_e",
                                              "next_event_e!"};
            return std::string(ops[below(4)]) + "(" + prop() + ")[" + range(1) + "](" + f + ")";
        }
        case 11:
        case 12: {
            static const char* const ops[] = {"until",  "until!",  "until_",  "until!_",
                                              "before", "before!", "before_", "before!_"};
            return "(" + f + " " + ops[below(8)] + " " + ltl(depth - 1) + ")";
        }
        case 13:
            return "[" + f + " W " + ltl(depth - 1) + "]";
        case 14: {
            static const char* const ops[] = {"always", "never", "eventually!", "G", "F"};
            return std::string(ops[below(5)]) + " (" + f + ")";
        }
        case 15:
            return "(forall " + id + " in boolean : (" + f + " | " + id + "))";
        case 16:
            return "(forany " + id + " in boolean : (" + f + " & " + id + "))";
        case 17:
        case 18:
        case 19: {
            static const char* const ops[] = {"always", "never", "eventually!"};
            // Gives the temporal operators a SERE operand, which takes the matching of segments in
            // the evaluator instead of a plain formula.
            return std::string(ops[below(3)]) + " {" + sere(2) + "}";
        }
        case 20:
        case 21:
            // The trailing "!" makes the consequence a strong SERE, in line with matches(), which
            // asks for a finite match that actually exists.
            return "{" + premise() + "} " + (below(2) == 0 ? "|->" : "|=>") + " {" + sere(2) +
                   "} !";
        case 22:
            return "{" + premise() + "}(" + f + ")";
        case 23:
            return "(" + prop() + " ? " + f + " : " + ltl(depth - 1) + ")";
        default:
            return f;
        }
    }

    // Branching-time counterpart of ltl(), with path quantifiers in place of the linear operators.
    // Draws without a case of their own become negations.
    std::string obe(int depth) {
        if (depth == 0 || below(5) == 0) {
            return prop();
        }
        const std::string f = obe(depth - 1);
        switch (below(9)) {
        case 0: {
            static const char* const ops[] = {"AX", "EX", "AG", "EG", "AF", "EF"};
            return std::string(ops[below(6)]) + " (" + f + ")";
        }
        case 1:
            return std::string(below(2) == 0 ? "A" : "E") + " [" + f + " U " + obe(depth - 1) + "]";
        case 2:
            return "(" + f + " ^ " + obe(depth - 1) + ")";
        case 3:
            return "(" + prop() + " ? " + f + " : " + obe(depth - 1) + ")";
        case 4: {
            const std::string id = "i" + std::to_string(depth);
            return "(forall " + id + " in boolean : (" + f + " | " + id + "))";
        }
        case 5:
            return "(" + f + " & " + obe(depth - 1) + ")";
        case 6:
            return "(" + f + " -> " + obe(depth - 1) + ")";
        default:
            return "!(" + f + ")";
        }
    }

    Lasso lasso() {
        Lasso word;
        // A prefix of 0 to 3 letters and a loop of 1 to 4. The loop must not be empty, since
        // fold() divides by its length.
        const int prefix = below(4), loop = 1 + below(4);
        for (int i = 0; i < prefix + loop; ++i) {
            word.letters.push_back((unsigned)below(8));
        }
        word.loop = prefix;
        return word;
    }

    Kripke kripke() {
        Kripke k;
        const int n = 2 + below(4);
        for (int s = 0; s < n; ++s) {
            k.label.push_back((unsigned)below(8));
            // The first successor is always present and a second one is added half of the time.
            // Self-loops and duplicates are possible and harmless to the evaluators.
            std::vector<int> next{below(n)};
            if (below(2) == 0) {
                next.push_back(below(n));
            }
            k.next.push_back(next);
        }
        return k;
    }

    // The tree of the text, or null when it is not read.
    node_ptr read(const std::string& text) {
        const char* words[] = {text.c_str()};
        node_ptr tree = nullptr;
        ErrorMgr_new_long_jmp(errors);
        try {
            // A syntax error returns a nonzero status and a type error throws. Both end as null,
            // so the caller simply skips the text.
            if (Parser_read_psl_from_string(env, 1, words, &tree) != 0) {
                tree = nullptr;
            }
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            tree = nullptr;
        }
        return tree;
    }

    // True when the property lies in the handled subset (messages dropped).
    bool handled(node_ptr e) {
        bool result = false;
        ErrorMgr_new_long_jmp(errors);
        try {
            // The replicators are expanded before the question is put, but the caller keeps the
            // original tree, which is also what goes into the conversion.
            result = PslNode_is_handled_psl(env, PslNode_remove_forall_replicators(env, e));
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            result = false;
        }
        take_error();
        return result;
    }

    node_ptr convert(const std::string& text, node_ptr e) {
        node_ptr core = nullptr;
        ErrorMgr_new_long_jmp(errors);
        try {
            core = PslNode_convert_psl_to_core(env, e);
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            // The property passed the check for the handled subset, so an error raised during its
            // conversion means that the two disagree. It counts as a failure and not as a skipped
            // text.
            ADD_FAILURE() << "conversion of a handled property failed: " << text << "\n"
                          << take_error();
        }
        return core;
    }

    // The fixed seed gives the same properties and words on each run, so a failure can be repeated
    // and the minimum counts at the end of the tests are stable.
    std::mt19937 rng{17122026};
};

TEST_F(PslSemanticsTest, LtlTranslationAgreesWithTheLanguage) {
    int checked = 0;
    // Stops at the first failing property, since one wrong rule would otherwise flood the output.
    for (int i = 0; i < 700 && !HasFailure(); ++i) {
        // About one text in eight is a standalone sequence, which ltl() never produces at the top
        // level.
        std::string text = below(8) == 0 ? "sequence {" + sere(2) + "}" : ltl(3);
        node_ptr e = read(text);
        take_error();
        // Texts that were refused or lie outside the subset are skipped without counting as
        // checked.
        if (e == nullptr || !handled(e)) {
            continue;
        }
        node_ptr core = convert(text, e);
        if (core == nullptr) {
            continue;
        }
        ++checked;
        for (int w = 0; w < 12; ++w) {
            Lasso word = lasso();
            // Built afresh for each word, because its caches hold values for that word only.
            Semantics semantics(env, word);
            // Checks each stored position and not just the first one. Later positions are
            // equivalent to one of these.
            for (long k = 0; k < word.size(); ++k) {
                // The original tree goes to the PSL evaluator and the converted one to the LTL
                // evaluator, and the message holds what is needed to rebuild the case by hand.
                ASSERT_EQ(semantics.holds(e, k), semantics.ltl(core, k))
                    << text << "\ncore: " << wff(core) << "\nat " << k << " of a word of "
                    << word.size() << " letters, loop at " << word.loop;
            }
        }
    }
    // Guards against a test that passes by skipping: if the reader or the subset check began to
    // refuse most texts, few comparisons would run and none would fail.
    EXPECT_GT(checked, 250);
}

TEST_F(PslSemanticsTest, ObeTranslationAgreesWithCtl) {
    int checked = 0;
    for (int i = 0; i < 300 && !HasFailure(); ++i) {
        std::string text = obe(3);
        node_ptr e = read(text);
        take_error();
        // Only properties recognised as OBE go on, since CTL is the right yardstick for those
        // alone.
        if (e == nullptr || !PslNode_is_obe(e)) {
            continue;
        }
        node_ptr core = convert(text, e);
        if (core == nullptr) {
            continue;
        }
        ++checked;
        for (int m = 0; m < 8; ++m) {
            Kripke k = kripke();
            // Starts empty and is empty again after each evaluation, as a replicator erases its
            // identifier, so both evaluators can share it.
            std::map<std::string, bool> bindings;
            // Compares the flags of all states at once, so the formulas must agree in each state
            // and not just in an initial one.
            ASSERT_EQ(CtlEvaluator(k, true).sat(e, bindings),
                      CtlEvaluator(k, false).sat(core, bindings))
                << text << "\ncore: " << wff(core);
        }
    }
    EXPECT_GT(checked, 150);
}

} // namespace psl_semantics
