// Equality elimination with bound tightening, and the internal branch and
// bound on a private simplex solver.
#include "zentrov/theory/la/lattice.h"
#include "zentrov/theory/la/lazproof.h"
#include "zentrov/theory/la/lazsolver.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/terminationtest.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <typeinfo>

namespace zent {
namespace laz {

namespace {

// The termination test of a private simplex on a budget: the outer test,
// then a stop once the simplex has made limit pivots.
class PivotBudget : public TerminationTest {
public:
    // Derives from the type the outer test's stops are caught by, yet is a type of its own:
    // internal_bb catches this one as an undecided search, while a stop from the outer test passes
    // through it to the caller.
    class Spent : public TerminationTest::terminated {
    public:
        Spent() : terminated("the internal search spent its pivots") {}
    };

    // Keeps a pointer and a reference and owns neither, so the simplex must outlive the calls of
    // this test. For that reason internal_bb_init makes a new budget along with each budgeted
    // simplex. A null outer means there is no outer test.
    PivotBudget(const TerminationTest* outer, const la::Solver& simplex, long limit)
        : outer_(outer), simplex_(simplex), limit_(limit) {}

    // The outer test comes first, so when both would stop the run, the caller sees the outer stop
    // and not a spent budget.
    void operator()() const override {
        if (outer_) {
            (*outer_)();
        }
        // The count is compared only when the simplex calls this test, so it can already be past
        // the limit by then. Hence >= and not ==.
        if (simplex_.get_num_pivots() >= limit_) {
            throw Spent();
        }
    }

private:
    const TerminationTest* outer_;
    const la::Solver& simplex_;
    long limit_;
};

} // namespace

// Scores a variable by the negated average number of fractional variables left after branching to
// either side, and takes the better side. With 2 left visits leaving 6 and 1 right visit leaving
// 1, the sides give -3 and -1, and the score is -1. Higher is better; with no visits it is 0.
double Solver::BBVarScore::operator()() const {
    bool have = false;
    double best = 0.0;
    if (left_count != 0) {
        best = -(static_cast<double>(left_violated) / static_cast<double>(left_count));
        have = true;
    }
    if (right_count != 0) {
        const double s = -(static_cast<double>(right_violated) / static_cast<double>(right_count));
        // Without the test of have, the starting 0.0 would win over a negative average whenever
        // only the right side had been visited.
        best = have ? std::max(best, s) : s;
    }
    return best;
}

// Lists the asserted constraints in stack order. Tightened rows that check_substitute_equalities
// has pushed for the moment are left out, so the index of an entry is the same whether or not such
// rows are on the simplex. processed_upto_ and the positions of pins rely on that.
std::vector<int> Solver::stack_constraints() const {
    std::vector<int> out;
    for (auto it = solver_->constraint_stack_begin(); it != solver_->constraint_stack_end(); ++it) {
        if (pushed_tightened_.find(it->first) == pushed_tightened_.end()) {
            out.push_back(it->first);
        }
    }
    return out;
}

// A constraint without a literal maps to tlit_Undef and so does not count as a split atom.
bool Solver::is_split_atom(int c, const hsh::HashSet<TheoryLit>& split_atoms) const {
    const TheoryLit l = term_mapper_->constraint_to_lit(c);
    return l != tlit_Undef && split_atoms.find(l) != split_atoms.end();
}

// Rewrites a conflict over derived rows into one over the constraints they were derived from; an
// id without sources stands for itself. Two rows can share a source, so conflict_ may hold
// duplicates. It is cleared first, so ids must not refer to conflict_ itself.
void Solver::map_conflict_to_sources(const std::vector<std::int32_t>& ids) {
    conflict_.clear();
    for (int id : ids) {
        auto it = sources_.find(id);
        if (it != sources_.end()) {
            conflict_.insert(conflict_.end(), it->second.begin(), it->second.end());
        } else {
            conflict_.push_back(id);
        }
    }
}

// ---- Equality elimination and tightening ------------------------------------

bool Solver::covers_eliminated(const hsh::HashSet<TheoryLit>& split_atoms) {
    // Asks whether the substitution accounts for each asserted constraint, split atoms aside, that
    // mentions an eliminated variable. Constraints without eliminated variables need no check.
    for (int c : stack_constraints()) {
        if (is_split_atom(c, split_atoms)) {
            continue;
        }
        const la::LinearTerm& lt = get_linear_term(c);
        bool eliminated = false;
        for (const auto& p : lt.equation) {
            if (dioph_.has_substitution(p.var)) {
                eliminated = true;
                break;
            }
        }
        if (!eliminated) {
            continue;
        }
        // An equation is covered when dioph holds it; another constraint is covered when a
        // tightened row for it is cached.
        if (lt.op == la::LinearTerm::EQ) {
            if (!get_equation(c) || !dioph_.has_equation(c)) {
                // One uncovered constraint is enough to decide the answer.
                return false;
            }
        } else if (find_in_tightening_cache(c) <= 0) {
            // Both -1 (no substituted row) and 0 (a conflict) count as not covered; a row that
            // became trivially true has a positive id and is covered.
            return false;
        }
    }
    return true;
}

// Looks for sums whose best upper and lower bounds among the rows meet, and adds each as an
// equation to dioph: x + y <= 3 with 2x + 2y >= 6 gives x + y = 3. Returns 1 when equations were
// added, 0 when none were, and -1 when dioph found a conflict, which is then recorded.
int Solver::add_substituted_pins(const std::vector<SubstitutedRow>& rows,
                                 const std::vector<int>& stack) {
    // Each row as a coprime sum with a positive first coefficient, and the
    // tightest bound from above and from below that the rows give it.
    struct Bounds {
        // These point into rows, which must stay unchanged until the pins have been added.
        const SubstitutedRow* upper = nullptr;
        const SubstitutedRow* lower = nullptr;
        QNumber up;
        QNumber lo;
    };
    hsh::HashMap<Equation, Bounds, Equation_hash_eq, Equation_hash_eq> bounds;
    for (const SubstitutedRow& r : rows) {
        const Equation* e = get_equation(r.row);
        if (!e || e->eq.empty()) {
            continue;
        }
        QNumber g(0L);
        for (const auto& p : e->eq) {
            g = gcd(g, abs(p.coeff));
        }
        // With coefficients that are all zero there is nothing to divide by.
        if (sgn(g) == 0) {
            continue;
        }
        // A negative divisor makes the first coefficient positive and turns the bound around. For
        // -2x + 4y + 3 <= 0, g becomes -2, the key is x - 2y, and k is 3/2 as a lower bound, which
        // rounds to 2 below.
        if (sgn(e->eq.begin()->coeff) < 0) {
            g.self_neg();
        }
        // e reads sum + k <= 0 (or >= 0); divided by g: sum' op' -k/g.
        bool upper = get_linear_term(r.row).op == la::LinearTerm::LE;
        if (sgn(g) < 0) {
            upper = !upper;
        }
        Equation key;
        // Each key has constant zero, so rows that differ only in their bound meet in one entry.
        key.eq.add_const(QNumber(0L));
        for (const auto& p : e->eq) {
            key.eq.add_var(p.coeff / g, p.var);
        }
        const QNumber k = (e->eq.get_const() / g).neg();
        Bounds& b = bounds[key];
        if (upper) {
            // The sum has integer coefficients over integer variables, so an upper bound of 7/2
            // may drop to 3 and a lower bound of 7/2 may rise to 4. This rounding lets bounds meet
            // that did not meet as rationals.
            const QNumber f = k.floor();
            // The strict comparison keeps the first row among equal bounds. Rows arrive in stack
            // order, so the pin then rests on the lowest position that gives this bound.
            if (!b.upper || cmp(f, b.up) < 0) {
                b.upper = &r;
                b.up = f;
            }
        } else {
            const QNumber f = k.is_integer() ? k : k.floor() + QNumber(1L);
            if (!b.lower || cmp(f, b.lo) > 0) {
                b.lower = &r;
                b.lo = f;
            }
        }
    }
    // dioph keeps its equations in stack order: a new key lies above the
    // last one.
    int last_pos = -1;
    // The last equation may be a pin under a made-up key, which has no place on the stack;
    // pin_anchor_ then names the constraint whose position counts for it.
    int last = dioph_.get_last_added_equation();
    const auto anchor = pin_anchor_.find(last);
    if (anchor != pin_anchor_.end()) {
        last = anchor->second;
    }
    if (last > 0) {
        const auto it = std::find(stack.begin(), stack.end(), last);
        // Without a position for the last equation the stack order of dioph cannot be kept, so no
        // pin is added.
        if (it == stack.end()) {
            return 0;
        }
        last_pos = static_cast<int>(it - stack.begin());
    }
    struct Pin {
        const SubstitutedRow* key_row;
        const SubstitutedRow* other;
        const Equation* row;
        QNumber value;
    };
    std::vector<Pin> pins;
    for (const auto& kv : bounds) {
        const Bounds& b = kv.second;
        // A pin needs both bounds, equal to each other. A pair of asserted rows that the
        // substitution left unchanged is passed over; at least one side must be a tightened row.
        if (!b.upper || !b.lower || !(b.up == b.lo) ||
            (b.upper->row == b.upper->c && b.lower->row == b.lower->c)) {
            continue;
        }
        // The later of the two rows becomes the key row, because the equation holds only once both
        // rows are asserted.
        const bool upper_later = b.upper->pos > b.lower->pos;
        pins.push_back(
            {upper_later ? b.upper : b.lower, upper_later ? b.lower : b.upper, &kv.first, b.up});
    }
    // Ascending positions let as many pins as possible take their own constraint as key in the
    // pass below.
    std::sort(pins.begin(), pins.end(),
              [](const Pin& a, const Pin& b) { return a.key_row->pos < b.key_row->pos; });
    // An asserted row is its own source. A tightened row stands for the equations used on it
    // together with the constraint it came from, as stored in sources_.
    auto sources_of = [this](const SubstitutedRow& r, std::vector<int>& out) {
        auto it = r.row == r.c ? sources_.end() : sources_.find(r.row);
        if (it == sources_.end()) {
            out.push_back(r.c);
        } else {
            out.insert(out.end(), it->second.begin(), it->second.end());
        }
    };
    // A pin whose key cannot lie above the last equation of dioph rides,
    // after the keyed ones, on the constraint of the last equation or of
    // its own later row: everything it rests on lies at or below that one.
    std::vector<const Pin*> order;
    std::vector<const Pin*> riding;
    for (const Pin& pin : pins) {
        const int c = pin.key_row->c;
        // A constraint can key one equation only, and that equation must lie above the last one.
        // If two pins share a key row at position 5, the first takes the key and moves last_pos to
        // 5, so the second has to ride.
        if (pin.key_row->pos > last_pos && !dioph_.has_equation(c) &&
            pin_partner_.find(c) == pin_partner_.end()) {
            order.push_back(&pin);
            last_pos = pin.key_row->pos;
        } else {
            riding.push_back(&pin);
        }
    }
    const std::size_t keyed = order.size();
    // The riding pins share one anchor, the highest position among the last equation and their own
    // key rows. With a riding pin present this is at least 0, so the index into stack below is
    // valid.
    int anchor_pos = last_pos;
    for (const Pin* pin : riding) {
        anchor_pos = std::max(anchor_pos, pin->key_row->pos);
    }
    order.insert(order.end(), riding.begin(), riding.end());
    int added = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Pin& pin = *order[i];
        int c = pin.key_row->c;
        if (i >= keyed) {
            // Keys given back are used up before next_pin_key_ counts further down.
            if (free_pin_keys_.empty()) {
                c = next_pin_key_--;
            } else {
                c = free_pin_keys_.back();
                free_pin_keys_.pop_back();
            }
            pin_anchor_[c] = stack[static_cast<std::size_t>(anchor_pos)];
        }
        std::vector<int> partners;
        // Whoever explains something by c must also name the other constraints the equation rests
        // on, so they are stored under c without duplicates and without c itself. Under a made-up
        // key the partners are the whole explanation.
        sources_of(*pin.other, partners);
        sources_of(*pin.key_row, partners);
        std::sort(partners.begin(), partners.end());
        partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
        partners.erase(std::remove(partners.begin(), partners.end(), c), partners.end());
        pin_partner_[c] = std::move(partners);
        // The equation is written as sum - value = 0: x - 2y pinned at 3 is added as x - 2y - 3 =
        // 0. The constant term is put in even for the value 0.
        Equation eq;
        eq.eq.add_const(pin.value.neg());
        if (!eq.eq.has_const()) {
            eq.eq.add_const(QNumber(0L));
        }
        for (const auto& p : pin.row->eq) {
            eq.eq.add_var(p.coeff, p.var);
        }
        log(4) << "substituted rows pinned at one value: " << c << ", eq: " << eq << endlog;
        ++added;
        // The partners of c are stored by now, before a failed add_equation leads to the recording
        // of a conflict. Pins not yet reached are dropped in that case.
        if (!dioph_.add_equation(c, eq)) {
            record_dioph_conflict();
            return -1;
        }
    }
    return added != 0 ? 1 : 0;
}

// The answer has three cases: -1 when no substituted row is known for c, 0 when substituting into
// c gave a conflict, and otherwise the id of the tightened row.
int Solver::find_in_tightening_cache(int c) const {
    auto it = tightening_cache_.find(c);
    return it == tightening_cache_.end() ? -1 : it->second;
}

// Substitutes the equations of dioph into the other asserted constraints, rounds their bounds,
// checks the results on the main simplex and may then run the internal search. l_False comes with
// a conflict, l_True with an integral model, and l_Undef means undecided. Rows it pushes are
// popped again before it returns.
lbool Solver::check_substitute_equalities(const hsh::HashSet<TheoryLit>& split_atoms,
                                          bool allow_internal_bb) {
    substitution_covers_ = false;
    // A model is already at hand from an earlier check, so there is nothing to search.
    if (model_state_ != 0) {
        return l_True;
    }
    std::vector<int> ids;
    std::vector<QNumber> multipliers;
    std::vector<int> to_push;
    std::vector<SubstitutedRow> rows;
    QNumber q(0L);
    const std::vector<int> stack = stack_constraints();
    // Pins record the constraints they rest on but no proof, so they are left out when proofs are
    // wanted.
    const bool find_pins = !proofs_enabled_ && config_->laz_equality_elimination;
    // A round that adds pins is followed by another one, as the new equations may eliminate more
    // variables and tighten more rows.
    for (bool again = true; again;) {
        again = false;
        to_push.clear();
        rows.clear();
        int k = -1;
        for (int c : stack) {
            ++k;
            if (is_split_atom(c, split_atoms)) {
                log(4) << "ignoring constraint: " << c << " (linear: " << get_linear_term(c) << ")"
                       << endlog;
                continue;
            }
            // Positions up to processed_upto_ were substituted before and are answered from the
            // cache below; only the ones above it pay for a substitution.
            if (k > processed_upto_) {
                processed_upto_ = k;
                const la::LinearTerm lt = get_linear_term(c);
                if (lt.op == la::LinearTerm::EQ) {
                    continue;
                }
                // A constraint without an equation form is left to the simplex as it stands.
                const Equation* e = get_equation(c);
                if (!e) {
                    continue;
                }
                Equation s;
                ids.clear();
                multipliers.clear();
                // ids receives the equations used. The scale and the multipliers are asked for
                // only when a proof has to repeat the step.
                const bool changed =
                    dioph_.apply_substitution(*e, s, ids, proofs_enabled_ ? &q : nullptr,
                                              proofs_enabled_ ? &multipliers : nullptr);
                if (!changed) {
                    // The cache may still hold a row from an earlier substitution into c, which
                    // would now be wrong. The unchanged constraint can still be one side of a pin,
                    // so it goes into rows as its own row.
                    tightening_cache_.erase(c);
                    if (find_pins && (lt.op == la::LinearTerm::LE || lt.op == la::LinearTerm::GE)) {
                        rows.push_back({k, c, c});
                    }
                    continue;
                }
                // The sources of the tightened row are the equations used, the partners of pins
                // among them, and the constraint itself.
                add_pin_partners(ids);
                ids.push_back(c);
                log(4) << "substitution: " << *e << " --> " << s << endlog;
                // The equation already moved a strict bound by one.
                la::LinearTerm tightened;
                const bool lower = lt.op == la::LinearTerm::GE || lt.op == la::LinearTerm::GT;
                tightened.op = lower ? la::LinearTerm::GE : la::LinearTerm::LE;
                for (const auto& p : s.eq) {
                    if (sgn(p.coeff) != 0) {
                        tightened.equation.add_var(p.coeff, p.var);
                    }
                }
                // s reads sum + k against 0, so the bound on the sum is -k. It is rounded inward:
                // -7/2 becomes -4 as an upper bound and -3, the floor plus one, as a lower bound.
                const QNumber bound = s.eq.get_const().neg();
                tightened.constant = bound.floor();
                if (lower && !bound.is_integer()) {
                    tightened.constant += 1;
                }
                // The substitution can cancel the variables and leave something like 0 <= -1. Such
                // a conflict is filed under id 0, both in the cache and in sources_, so a later
                // call that reaches c through the cache reports it without substituting again.
                if (tightened.is_false()) {
                    conflict_ = ids;
                    sources_[0] = ids;
                    tightening_cache_[c] = 0;
                    ++stats_[TIGHTENING_CONFLICTS];
                    log(4) << "conflict found while substituting equalities" << endlog;
                    return l_False;
                }
                Equation form;
                form.eq = tightened.equation;
                form.eq.add_const(tightened.constant);
                // A form already derived from c gets its earlier id back, so repeated
                // substitutions do not keep making constraints. The form leaves out the direction,
                // which c fixes.
                int& known = tightened_forms_[c][form];
                const int t = known != 0 ? known : term_mapper_->new_constraint();
                if (known == 0) {
                    known = t;
                    tightened_of_[t] = c;
                    linear_terms_[t] = tightened;
                }
                // Written for a reused id too, since the same form can follow from other equations
                // this time.
                sources_[t] = ids;
                if (proofs_enabled_) {
                    tightening_proof_info_[t] = std::make_pair(q, multipliers);
                }
                // A trivially true row is not pushed, but it is cached below, so covers_eliminated
                // still counts c as covered.
                if (!tightened.is_true()) {
                    constraint_mapper_->tell_constraint(*solver_, t, tightened, true);
                    solver_->mark_internal(t);
                    to_push.push_back(t);
                    if (find_pins) {
                        rows.push_back({k, c, t});
                    }
                }
                tightening_cache_[c] = t;
            } else {
                const int t = find_in_tightening_cache(c);
                // The substitution did not touch this constraint, so the simplex already has it;
                // it matters here only as one side of a pin.
                if (t < 0) {
                    if (find_pins) {
                        const la::LinearTerm::Op op = get_linear_term(c).op;
                        if ((op == la::LinearTerm::LE || op == la::LinearTerm::GE) &&
                            get_equation(c)) {
                            rows.push_back({k, c, c});
                        }
                    }
                    continue;
                }
                // The conflict met when this position was first processed still stands, and its
                // sources lie under id 0.
                if (t == 0) {
                    conflict_ = sources_[0];
                    ++stats_[TIGHTENING_CONFLICTS];
                    log(4) << "conflict found while substituting equalities" << endlog;
                    return l_False;
                }
                log(4) << "substitution found in cache: " << get_linear_term(c) << " --> "
                       << get_linear_term(t) << endlog;
                const la::LinearTerm tightened = get_linear_term(t);
                if (tightened.is_true()) {
                    continue;
                }
                constraint_mapper_->tell_constraint(*solver_, t, tightened, true);
                solver_->mark_internal(t);
                to_push.push_back(t);
                if (find_pins) {
                    rows.push_back({k, c, t});
                }
            }
        }
        if (find_pins) {
            const int pins = add_substituted_pins(rows, stack);
            if (pins < 0) {
                return l_False;
            }
            if (pins > 0) {
                // Every substitution is made again against the larger dioph.
                processed_upto_ = -1;
                // Ids of tightened rows survive in tightened_forms_, so going over the stack again
                // reuses them where the forms agree.
                tightening_cache_.clear();
                again = true;
            }
        }
    }

    lbool result = l_Undef;
    bool ok = true;
    std::size_t n = 0;
    for (int t : to_push) {
        pushed_tightened_.insert(t);
        // Counted before the push, because a row that fails is popped below like the others.
        ++n;
        if (!solver_->push_constraint(t) || !solver_->check(false)) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        ++stats_[TIGHTENING_CONFLICTS];
        // A copy, so the ids do not depend on what the simplex or conflict_ does afterwards.
        const std::vector<std::int32_t> ids_of_conflict = solver_->get_conflict_set();
        if (proofs_enabled_) {
            if (conflict_proof_) {
                conflict_proof_->unref();
            }
            // The simplex proof speaks of tightened rows; the rewritten one derives each of them
            // from its sources.
            conflict_proof_ = get_tightening_proof(solver_->get_conflict_proof());
            proof_set_ = true;
        }
        map_conflict_to_sources(ids_of_conflict);
        result = l_False;
    }
    // Over no equation of dioph the internal search branches on the rows as
    // asserted, which the search's own branch-and-bound lemmas split as well
    // and learn from, so that a run there pays only where the first vertices
    // of the private simplex are integral. Such runs share a small budget of
    // pivots and stop undecided once it is spent.
    const bool unequated = dioph_.size() == 0;
    auto can_search = [this, unequated]() { return !unequated || unequated_pivots_left_ > 0; };
    if (ok && config_->laz_internal_branch_and_bound && allow_internal_bb && can_search()) {
        // A limit of 0, or a negative setting, means no limit on branches. A setting of 1 asks for
        // one by size: the number of variables held between 100 and 1000, so 40 variables give
        // 100, 300 give 300 and 5000 give 1000.
        std::uint64_t limit =
            static_cast<std::uint64_t>(std::max(0, config_->laz_internal_branch_and_bound_limit));
        if (limit == 1) {
            const std::uint64_t vars = constraint_mapper_->get_all_vars().size();
            limit = std::max<std::uint64_t>(std::min<std::uint64_t>(vars, 1000), 100);
        }
        auto search = [this, unequated, &split_atoms, limit]() {
            // 0 tells internal_bb_init to set no pivot budget.
            bb_pivot_limit_ = unequated ? unequated_pivots_left_ : 0;
            const int r = internal_bb(split_atoms, limit);
            if (unequated) {
                // A search stopped by the budget let go of its simplex.
                unequated_pivots_left_ -=
                    bb_solver_ ? bb_solver_->get_num_pivots() : unequated_pivots_left_;
            }
            return r;
        };
        // State that a search changes and later searches depend on, kept so that a repeated run
        // can start from the same point.
        const bool hit_limit = bb_hit_limit_;
        const std::uint64_t rng_state = rng_state_;
        const hsh::HashMap<int, BBVarScore> scores = scores_;
        bb_use_forms_ = true;
        int r = search();
        // With no forms the first run already branched on variables, and this repetition would
        // gain nothing.
        if (r == 0 && !bb_forms_.empty() && can_search()) {
            // Undecided over the reduced forms: the plain search as if
            // that run had not been made.
            log(4) << "internal BB: again on the variables" << endlog;
            bb_hit_limit_ = hit_limit;
            rng_state_ = rng_state;
            scores_ = scores;
            bb_use_forms_ = false;
            r = search();
        }
        // The substitution can hide an integral point that the constraints as
        // asserted show at once: their own run, under a limit.
        // An undecided one leaves the search where the first run left it.
        if (r == 0 && bb_substitution_used_ && limit != 0 && can_search()) {
            log(4) << "internal BB: again without the substitution" << endlog;
            // What the runs so far have learned, put back below if the run without the
            // substitution does not decide.
            const bool hit_after = bb_hit_limit_;
            const std::uint64_t rng_after = rng_state_;
            hsh::HashMap<int, BBVarScore> scores_after = scores_;
            bb_hit_limit_ = hit_limit;
            rng_state_ = rng_state;
            scores_ = scores;
            bb_use_forms_ = false;
            {
                // Reset on every way out, a stop by the termination test too.
                struct PlainRun {
                    bool& plain;
                    ~PlainRun() { plain = false; }
                } run{bb_plain_};
                bb_plain_ = true;
                r = search();
            }
            if (r == 0) {
                bb_hit_limit_ = hit_after;
                rng_state_ = rng_after;
                scores_ = std::move(scores_after);
            }
        }
        // The settling comes before the test, since bb_model_holds answers false for a model that
        // is not settled.
        if (r > 0) {
            settle_bb_model();
        }
        if (r > 0 && !bb_model_holds()) {
            // Never a model that breaks an asserted constraint: undecided.
            log(4) << "internal BB: the integral model leaves a constraint false" << endlog;
            bb_model_settled_ = false;
        } else if (r > 0) {
            result = l_True;
            // Any nonzero state makes the next call return l_True at the top.
            model_state_ = 3;
        } else if (r < 0) {
            result = l_False;
            ++stats_[IBB_CONFLICTS];
        }
    }
    // Asked only when nothing was decided and the tightened rows were consistent.
    if (ok && result == l_Undef) {
        substitution_covers_ = covers_eliminated(split_atoms);
    }
    // Removes exactly the rows pushed above, the failed one included, so the main simplex is back
    // at the asserted constraints whatever the result.
    for (std::size_t i = 0; i < n; ++i) {
        const int id = solver_->pop_constraint();
        solver_->clear_asserted(id);
    }
    pushed_tightened_.clear();
    return result;
}

// Rebuilds a simplex proof from the leaves up and replaces each hypothesis on a tightened row by a
// step that derives it. It gives up one reference to proof and hands the caller one reference to
// the result. A null proof gives null.
proof::Proof* Solver::get_tightening_proof(proof::Proof* proof) {
    proof_memo_.clear();
    // The tightening steps take fresh variables; those from n0 on are given back once the proof is
    // rebuilt.
    const int n0 = term_mapper_->get_next_var();
    auto memo_of = [this](proof::Proof* p) -> proof::Proof* {
        if (!p) {
            return nullptr;
        }
        auto it = proof_memo_.find(p);
        return it == proof_memo_.end() ? nullptr : it->second;
    };
    auto take = [](proof::Proof* p) {
        if (p) {
            ++p->ref_count;
        }
        return p;
    };
    std::vector<proof::Proof*> work;
    if (proof) {
        work.push_back(proof);
    }
    // An explicit stack, so a deep proof does not deepen the call stack. A node stays on it until
    // both premises are in the memo and is rebuilt on the visit after that.
    while (!work.empty()) {
        proof::Proof* x = work.back();
        // A shared node can be on the stack more than once; later visits drop it, so it is rebuilt
        // a single time and stays shared.
        if (proof_memo_.find(x) != proof_memo_.end()) {
            work.pop_back();
            continue;
        }
        proof::Proof* first = nullptr;
        proof::Proof* second = nullptr;
        la::LaComb* comb = dynamic_cast<la::LaComb*>(x);
        la::LaNeq* neq = comb ? nullptr : dynamic_cast<la::LaNeq*>(x);
        if (comb || neq) {
            first = comb ? comb->first : neq->first;
            second = comb ? comb->second : neq->second;
            // A missing premise counts as done, and the new node gets null in its place.
            const bool first_done = !first || memo_of(first);
            const bool second_done = !second || memo_of(second);
            if (!first_done || !second_done) {
                if (!second_done) {
                    work.push_back(second);
                }
                if (!first_done) {
                    work.push_back(first);
                }
                continue;
            }
            work.pop_back();
            // The new node holds references of its own, apart from those of the memo, which are
            // released at the end.
            proof::Proof* m1 = take(memo_of(first));
            proof::Proof* m2 = take(memo_of(second));
            if (comb) {
                // The coefficients are copied, so the new node shares no number with the one it
                // replaces.
                proof_memo_[x] = new la::LaComb(
                    comb->first_coeff ? new QNumber(*comb->first_coeff) : nullptr, m1,
                    comb->second_coeff ? new QNumber(*comb->second_coeff) : nullptr, m2,
                    comb->violation, comb->row_sign, comb->value_sign);
            } else {
                proof_memo_[x] = new la::LaNeq(neq->diseq_id, m1, m2);
            }
        } else if (la::LaHyp* hyp = dynamic_cast<la::LaHyp*>(x)) {
            work.pop_back();
            auto src = sources_.find(hyp->constraint_id);
            // Sources mark a derived row, whose multipliers and scale were stored at its
            // substitution. Any other hypothesis is an asserted constraint and is shared as it is.
            if (src != sources_.end()) {
                const auto& info = tightening_proof_info_[hyp->constraint_id];
                proof_memo_[x] = new LaZTighteningProof(src->second, info.second, info.first,
                                                        term_mapper_->new_var());
            } else {
                proof_memo_[x] = take(x);
            }
        } else {
            // Before throwing, the memo and the caller's reference are released, as on the normal
            // way out.
            for (auto& kv : proof_memo_) {
                kv.second->unref();
            }
            proof_memo_.clear();
            proof->unref();
            throw Exception("Unrecognized proof rule: " +
                            std::string(typeid(proof::Proof*).name()));
        }
    }
    if (term_mapper_->get_next_var() > n0) {
        term_mapper_->free_vars_upto(n0);
    }
    // The result takes its reference before the memo lets go of its own; in the other order the
    // new root could be freed here.
    proof::Proof* result = take(memo_of(proof));
    for (auto& kv : proof_memo_) {
        kv.second->unref();
    }
    proof_memo_.clear();
    if (proof) {
        proof->unref();
    }
    return result;
}

// ---- Internal branch and bound ----------------------------------------------

void Solver::release_bb_proofs() {
    for (auto& kv : bb_proofs_) {
        // A slot can be null, since combine in the search returns null when neither side has a
        // proof.
        if (kv.second) {
            kv.second->unref();
        }
    }
    bb_proofs_.clear();
}

// Makes a constraint of the private simplex and enters it in bb_created_, through which
// internal_bb_deinit later removes its term, its mapping and its id. The caller pushes it when
// needed.
int Solver::new_bb_constraint(const la::LinearTerm& lt) {
    const int t = term_mapper_->new_constraint();
    linear_terms_[t] = lt;
    bb_constraint_mapper_->tell_constraint(*bb_solver_, t, lt, true);
    bb_created_.push_back(t);
    return t;
}

// Splits an integer variable around its value: 5/2 has floor 2 and gives x <= 2 on the left and x
// >= 3 on the right, which loses no integer. f.var must be set beforehand.
void Solver::new_bb_var_branches(BBFrame& f, const QNumber& floor) {
    la::LinearTerm lt;
    lt.op = la::LinearTerm::LE;
    lt.equation.add_var(QNumber(1L), f.var);
    lt.constant = floor;
    for (int* side : {&f.left, &f.right}) {
        const int t = term_mapper_->new_constraint();
        // The terms are stored only where proofs or cuts read them. A long search makes many
        // branches, and otherwise the simplex already holds the bounds.
        if (bb_keeps_terms_) {
            linear_terms_[t] = lt;
        }
        bb_constraint_mapper_->tell_constraint(*bb_solver_, t, lt, true);
        bb_created_.push_back(t);
        *side = t;
        // Turns the term into the right side for the second pass of the loop.
        lt.op = la::LinearTerm::GE;
        lt.constant = floor + QNumber(1L);
    }
}

la::LinearTerm Solver::bb_branch_term(const BBFrame& f, int id) {
    // Frames that branch on a cut or a reduced form have var 0, and their constraints come from
    // new_bb_constraint, which stores the term in either mode.
    if (f.var == 0 || bb_keeps_terms_) {
        return get_linear_term(id);
    }
    // The bound as the private simplex holds it.
    la::LinearTerm lt;
    lt.equation.add_var(QNumber(1L), f.var);
    if (const la::RangeConstraint* r = bb_solver_->get_constraint(id)) {
        lt.op = r->kind() == la::Solver::UPPER ? la::LinearTerm::LE : la::LinearTerm::GE;
        lt.constant = r->bound.get_r();
    }
    return lt;
}

// Evaluates each asserted constraint under the settled model. This includes the split atoms and
// redundant rows that internal_bb_init kept away from the search, so an integral point of the
// private simplex is not taken as a model on its own.
bool Solver::bb_model_holds() {
    if (!bb_model_settled_) {
        return false;
    }
    for (int c : stack_constraints()) {
        const la::LinearTerm& lt = get_linear_term(c);
        QNumber sum = lt.equation.get_const();
        for (const auto& p : lt.equation) {
            QNumber x;
            // A variable without a value, or an integer variable with a fractional one, makes the
            // model fail.
            if (!bb_model_value(p.var, x) || (is_int_var(p.var) && !x.is_integer())) {
                return false;
            }
            sum += p.coeff * x;
        }
        const int d = cmp(sum, lt.constant);
        bool holds = false;
        switch (lt.op) {
        case la::LinearTerm::LT: holds = d < 0; break;
        case la::LinearTerm::LE: holds = d <= 0; break;
        case la::LinearTerm::EQ: holds = d == 0; break;
        case la::LinearTerm::NE: holds = d != 0; break;
        case la::LinearTerm::GE: holds = d >= 0; break;
        case la::LinearTerm::GT: holds = d > 0; break;
        }
        if (!holds) {
            return false;
        }
    }
    return true;
}

// Builds a fresh private simplex over the asserted constraints, simplified where the mode allows
// it, and solves its relaxation. Returns false when that is already infeasible, with conflict_ in
// terms of sources.
bool Solver::internal_bb_init(const hsh::HashSet<TheoryLit>& split_atoms) {
    bb_model_settled_ = false;
    bb_constraint_mapper_.reset();
    bb_solver_.reset();
    one_sided_.clear();
    release_bb_proofs();
    log(4) << "initializing internal Branch&Bound" << endlog;
    bb_solver_.reset(new la::Solver(false, 0));
    bb_solver_->set_range_implication_level(0);
    bb_solver_->set_remove_unconstrained(false);
    if (bb_pivot_limit_ > 0) {
        // The budget refers to this simplex, so it is made anew for it.
        bb_budget_.reset(new PivotBudget(termination_test_, *bb_solver_, bb_pivot_limit_));
        bb_solver_->set_termination_test(bb_budget_.get());
    } else {
        bb_solver_->set_termination_test(termination_test_);
    }
    bb_solver_->set_proofs_enabled(proofs_enabled_);
    bb_constraint_mapper_.reset(new la::ConstraintMapper(*term_mapper_));
    bb_constraint_mapper_->set_proof_logging(proofs_enabled_);

    const std::vector<int> stack = stack_constraints();
    // Holds ids of asserted constraints as well as of their tightened rows, so the final selection
    // looks up both.
    hsh::HashSet<int> redundant;
    const bool elim = config_->laz_equality_elimination && !bb_plain_;
    bb_substituted_ = elim && !proofs_enabled_;
    bb_substitution_used_ = false;
    // Proofs work from the asserted rows, and the plain run is meant to see them, so neither uses
    // tightened rows here.
    const bool use_cache = !proofs_enabled_ && !bb_plain_;
    auto cached = [this](int c) {
        const int t = bb_plain_ ? -1 : find_in_tightening_cache(c);
        return t > 0 ? t : c;
    };
    for (int c : stack) {
        if (is_split_atom(c, split_atoms)) {
            redundant.insert(c);
            continue;
        }
        const int e = cached(c);
        const la::LinearTerm lt = get_linear_term(e);
        if (lt.is_true()) {
            redundant.insert(e);
        } else if (bb_substituted_ && constr_is_int(e) && lt.op == la::LinearTerm::EQ) {
            log(4) << (e == c ? "original " : "") << "constraint " << e << ", (linear: " << lt
                   << ")"
                   << " redundant because EQ" << endlog;
            redundant.insert(e);
            bb_substitution_used_ = true;
        }
    }

    // A kept constraint over an eliminated variable brings the equations of
    // the substitution back; the one-sided test does not see them, so it is
    // skipped then.
    auto mentions_eliminated = [this](const la::LinearTerm& lt) {
        for (const auto& p : lt.equation) {
            if (dioph_.has_substitution(p.var)) {
                return true;
            }
        }
        return false;
    };
    bool needs_eqs_ahead = false;
    if (elim && !proofs_enabled_) {
        for (int c : stack) {
            const int e = cached(c);
            if (redundant.find(e) == redundant.end() && redundant.find(c) == redundant.end() &&
                mentions_eliminated(get_linear_term(e))) {
                needs_eqs_ahead = true;
                break;
            }
        }
    }

    std::size_t tot_redundant = 0;
    // Drops the rows of a variable that they bound from one side only: it can be moved far enough
    // the other way to satisfy them. With x - y <= 3 and 2x + z <= 1, x is only bounded above and
    // both rows go. That can leave y or z one-sided, so passes repeat until one drops nothing.
    for (bool again = !needs_eqs_ahead; again;) {
        std::size_t pass = 0;
        for (int v : constraint_mapper_->get_all_vars()) {
            if (bb_substituted_ && dioph_.has_substitution(v)) {
                continue;
            }
            int d = 0;
            std::vector<int> list;
            bool give_up = false;
            for (int c : stack) {
                const int e = use_cache ? cached(c) : c;
                if (redundant.find(e) != redundant.end()) {
                    continue;
                }
                const la::LinearTerm& lt = get_linear_term(e);
                QNumber a(0L);
                for (const auto& p : lt.equation) {
                    if (p.var == v) {
                        a = p.coeff;
                        break;
                    }
                }
                if (sgn(a) == 0) {
                    continue;
                }
                // An equation, a disequality or a strict bound on v rules the variable out for
                // this test.
                if (lt.op != la::LinearTerm::LE && lt.op != la::LinearTerm::GE) {
                    give_up = true;
                    break;
                }
                // The sign tells the side: 1 when the row bounds v from above, -1 when from below.
                // A mix of the two means v is not one-sided.
                const int s = lt.op == la::LinearTerm::GE ? -sgn(a) : sgn(a);
                if (d == 0) {
                    d = s;
                } else if (d * s < 0) {
                    give_up = true;
                    break;
                }
                list.push_back(e);
            }
            if (give_up || d == 0) {
                continue;
            }
            log(4) << "found " << list.size() << " redundant constraints "
                   << "because of var: " << d * v << endlog;
            for (int id : list) {
                if (logger_->get_verbosity() > 3) {
                    log(4) << "   " << id << endlog;
                }
                redundant.insert(id);
            }
            pass += list.size();
            // Entries are kept in the order of removal with the sign in the variable: d * v is
            // positive when the dropped rows bounded v from above only.
            one_sided_.emplace_back(d * v, std::move(list));
        }
        tot_redundant += pass;
        again = pass != 0;
    }

    bb_constraints_.clear();
    bool needs_eqs = false;
    for (int c : stack) {
        const int t = bb_plain_ ? -1 : find_in_tightening_cache(c);
        int e = c;
        bool is_int;
        if (t > 0 && !proofs_enabled_) {
            e = t;
            is_int = true;
            bb_substitution_used_ = true;
        } else {
            is_int = constr_is_int(c);
        }
        const la::LinearTerm lt = get_linear_term(e);
        // Split atoms were entered under c and simplified rows under e, so either id can mark the
        // row.
        if (redundant.find(e) != redundant.end() || redundant.find(c) != redundant.end()) {
            if (logger_->get_verbosity() > 3) {
                log(4) << "skipping redundant " << (e == c ? "original " : "")
                       << "constraint: " << e << ", linear: " << lt << endlog;
            }
            continue;
        }
        bb_constraint_mapper_->tell_constraint(*bb_solver_, e, lt, is_int);
        bb_constraints_.push_back(e);
        log(4) << "adding simplified constraint: " << e << " (original: " << c << ")"
               << ", linear: " << lt << endlog;
        if (!needs_eqs && elim && !proofs_enabled_) {
            needs_eqs = mentions_eliminated(lt);
        }
    }
    if (needs_eqs) {
        bb_substitution_used_ = true;
        log(4) << "internal BB: adding equations "
               << "in the diophantine tableau" << endlog;
        // Ties each eliminated variable to its expression again, since a kept row still mentions
        // one of them and would otherwise leave it free.
        for (int v : constraint_mapper_->get_all_vars()) {
            if (!dioph_.has_substitution(v)) {
                continue;
            }
            Equation unit;
            unit.eq.add_var(QNumber(1L), v);
            Equation r;
            std::vector<int> src;
            QNumber q(0L);
            dioph_.apply_substitution(unit, r, src, &q, nullptr);
            add_pin_partners(src);
            la::LinearTerm lt;
            lt.op = la::LinearTerm::EQ;
            lt.constant = r.eq.get_const().neg();
            for (const auto& p : r.eq) {
                lt.equation.add_var(p.coeff, p.var);
            }
            // Given the expression r and scale q for v, the row is r - v/q = 0. For q = 1/2 the
            // coefficient of v is -2, and a zero q gives -1.
            lt.equation.add_var(sgn(q) != 0 ? q.inv().neg() : QNumber(-1L), v);
            const int t = new_bb_constraint(lt);
            bb_constraints_.push_back(t);
            // A conflict over this row is then explained by the equations behind it. The entry
            // goes when internal_bb_deinit removes the row.
            sources_[t] = src;
            log(4) << "  adding diophantine equation: " << t << ", linear: " << lt << endlog;
        }
    }
    bool ok = true;
    for (int c : bb_constraints_) {
        if (!bb_solver_->push_constraint(c)) {
            ok = false;
            break;
        }
    }
    ok = ok && bb_solver_->check(false);
    if (!ok) {
        // Constraints with sources go after the others, replaced by them.
        const std::vector<std::int32_t> found = bb_solver_->get_conflict_set();
        conflict_.clear();
        std::vector<int> tail;
        for (int id : found) {
            auto it = sources_.find(id);
            if (it != sources_.end()) {
                tail.insert(tail.end(), it->second.begin(), it->second.end());
            } else {
                conflict_.push_back(id);
            }
        }
        conflict_.insert(conflict_.end(), tail.begin(), tail.end());
    }
    log(4) << "internal BB: tot_redundant: " << tot_redundant << endlog;
    used_cuts_.clear();
    bb_forms_.clear();
    bb_form_lengths_.clear();
    // The forms are worth computing only for a feasible relaxation, and they are used only without
    // proofs. With bb_forms_ empty the search branches on variables.
    if (ok && !proofs_enabled_ && bb_use_forms_) {
        internal_bb_reduce_lattice();
    }
    return ok;
}

// The conflicts of the open frames lie one after another in a single vector, each part beginning
// at its frame's conflicts index. This merges ids into the last part and keeps it sorted and free
// of duplicates: from 2, [4 9 | 3 7] with {7 5} becomes [4 9 | 3 5 7]. from must be the start of
// the last part.
void Solver::add_bb_conflicts(std::size_t from, const std::vector<int>& ids) {
    std::vector<int>& set = bb_conflict_ids_;
    set.insert(set.end(), ids.begin(), ids.end());
    std::sort(set.begin() + static_cast<std::ptrdiff_t>(from), set.end());
    set.erase(std::unique(set.begin() + static_cast<std::ptrdiff_t>(from), set.end()), set.end());
}

// Moves the conflict of the failed branch out of the simplex and into the frame's part of the
// conflict vector. The simplex's own set is emptied. branch is the positive id, under which the
// proof is stored.
void Solver::take_bb_conflict(BBFrame& frame, int branch) {
    conflict_.assign(bb_solver_->get_conflict_set().begin(), bb_solver_->get_conflict_set().end());
    bb_solver_->get_conflict_set().clear();
    if (proofs_enabled_) {
        proof::Proof*& slot = bb_proofs_[branch];
        // The branch may hold a proof already, and its reference is released before the slot is
        // overwritten.
        if (slot) {
            slot->unref();
        }
        slot = get_tightening_proof(bb_solver_->get_conflict_proof());
        log(4) << "internal BB: attached proof to "
               << "constraint: " << branch << endlog;
    }
    add_bb_conflicts(frame.conflicts, conflict_);
}

// Returns 1 with an integral model left in the private simplex, -1 with conflict_ filled, and 0
// when undecided. A spent budget and exhausted memory become 0 here; a stop from the outer
// termination test goes on to the caller.
int Solver::internal_bb(const hsh::HashSet<TheoryLit>& split_atoms, std::uint64_t limit) {
    int r = 0;
    try {
        r = internal_bb_search(split_atoms, limit);
    } catch (const PivotBudget::Spent&) {
        // As below.
        conflict_.clear();
        violated_.clear();
        ++stats_[IBB_TIMEOUTS];
    } catch (const std::bad_alloc&) {
        // The search let go of its levels on the way out: undecided, as at
        // a limit.
        conflict_.clear();
        violated_.clear();
        ++stats_[IBB_TIMEOUTS];
    }
    // The integral model stays in the private simplex, off the budget.
    if (bb_solver_) {
        bb_solver_->set_termination_test(termination_test_);
    }
    return r;
}

namespace {
constexpr int kMaxInternalBBDepth = 1 << 20;
} // namespace

// Depth-first search with an explicit stack of frames. In a frame a positive id is a branch still
// to be tried and a negative one has been taken or jumped over; the private simplex holds one
// branch constraint for each level of depth. When both sides fail, their conflicts are merged and
// passed to the parent.
int Solver::internal_bb_search(const hsh::HashSet<TheoryLit>& split_atoms, std::uint64_t limit) {
    ++stats_[IBB_CALLS];
    // A search that an exception stops keeps none of its levels; the
    // largest members go first, so that the rest needs no memory.
    struct Unwind {
        Solver& s;
        bool done;
        ~Unwind() {
            // Runs on an exception and also for a search that went too deep. The mapper goes last,
            // because internal_bb_deinit still retracts the created constraints through it.
            if (!done) {
                s.frames_.clear();
                std::vector<int>().swap(s.bb_conflict_ids_);
                s.bb_solver_.reset();
                s.internal_bb_deinit();
                s.bb_constraint_mapper_.reset();
            }
        }
    } unwind{*this, false};
    const bool use_proof_cuts = config_->laz_cuts_from_proofs_mode == 1;
    // Mode 2 keeps cuts to the clauses, but a run after one that crept to
    // its limit tries them on every other branch: plain branching creeps
    // along a relaxation unbounded in a slanted direction.
    const bool fallback_cuts = config_->laz_cuts_from_proofs_mode == 2 && bb_hit_limit_;
    // Cuts and proofs read the terms of branch constraints later, so these runs store them.
    bb_keeps_terms_ = use_proof_cuts || fallback_cuts || proofs_enabled_;
    if (!internal_bb_init(split_atoms)) {
        // The relaxation itself is infeasible and conflict_ is already filled, so the normal
        // cleanup is enough.
        unwind.done = true;
        internal_bb_deinit();
        return -1;
    }
    frames_.clear();
    bb_conflict_ids_.clear();
    conflict_.clear();
    std::uint64_t branches = 0;
    int depth = 0;
    bool too_deep = false;
    bb_hit_limit_ = false;
    bb_last_floor_.clear();
    bb_creep_steps_ = 0;
    bool sat = true;
    int result = 0;
    proof::Proof* final_proof = nullptr;
    auto bb_proof = [this](int id) -> proof::Proof* {
        auto it = bb_proofs_.find(id);
        return it == bb_proofs_.end() ? nullptr : it->second;
    };
    // lp itself when rp is missing, else a split over the two.
    auto combine = [this, &bb_proof](int left, int right) -> proof::Proof* {
        proof::Proof* lp = bb_proof(left);
        proof::Proof* rp = bb_proof(right);
        if (!lp || !rp) {
            proof::Proof* one = lp ? lp : rp;
            if (one) {
                ++one->ref_count;
            }
            return one;
        }
        ++lp->ref_count;
        ++rp->ref_count;
        return new LaZInternalBBProof(lp, rp, left, right, get_linear_term(left),
                                      get_linear_term(right));
    };
    for (;;) {
        if (termination_test_) {
            (*termination_test_)();
        }
        if (sat) {
            if (internal_bb_model_is_integral()) {
                log(4) << "internal BB: found integral model" << endlog;
                // Takes off the branch constraints, one for each level, so the simplex keeps just
                // the constraints of the root.
                for (int i = 0; i < depth; ++i) {
                    bb_solver_->pop_constraint();
                }
                frames_.clear();
                result = 1;
                break;
            }
            log(4) << "internal BB: non-integral solution found,"
                   << " determining constraints for B&B" << endlog;
            // Credits the branch just taken with the number of variables still fractional. A
            // positive right means the left side was taken. This must come before
            // internal_bb_branch, which pushes a new frame and clears violated_.
            if (!frames_.empty()) {
                const BBFrame& f = frames_.back();
                BBVarScore& score = scores_[f.var];
                if (f.right > 0) {
                    ++score.left_count;
                    score.left_violated += violated_.size();
                } else {
                    ++score.right_count;
                    score.right_violated += violated_.size();
                }
            }
            // In the fallback case the cuts are tried when the count of branches is even.
            if (!internal_bb_branch(use_proof_cuts || (fallback_cuts && branches % 2 == 0))) {
                log(4) << "internal BB: couldn't find "
                       << "a suitable variable for branching" << endlog;
                violated_.clear();
                conflict_.clear();
                frames_.clear();
                ++stats_[IBB_TIMEOUTS];
                result = 0;
                break;
            }
            violated_.clear();
        }
        // Without a limit on branches, a search that creeps along an
        // unbounded direction would never come back: a million levels of
        // it are undecided, as at a limit, before they fill the memory.
        too_deep = depth >= kMaxInternalBBDepth;
        // Reaching the limit is no answer: the frames and conflicts are dropped and the result
        // stays 0.
        if ((limit != 0 && branches >= limit) || too_deep) {
            log(4) << "internal BB: reached limit on branches or depth" << endlog;
            // Creeping: most branches moved a variable's floor by one.
            bb_hit_limit_ = 2 * bb_creep_steps_ >= branches;
            conflict_.clear();
            frames_.clear();
            ++stats_[IBB_TIMEOUTS];
            result = 0;
            break;
        }
        bool go_right = false;
        bool backtrack = false;
        {
            BBFrame& f = frames_.back();
            if (f.left > 0) {
                log(4) << "internal BB: going left, constraint: " << f.left << ", "
                       << bb_branch_term(f, f.left) << endlog;
                ++branches;
                bb_solver_->push_constraint(f.left);
                // The negated id marks the side as taken, while its absolute value still names the
                // constraint.
                f.left = -f.left;
                ++depth;
                if (bb_solver_->check(false)) {
                    sat = true;
                    continue;
                }
                log(4) << "internal BB: conflict left!" << endlog;
                take_bb_conflict(f, -f.left);
                bb_solver_->pop_constraint();
                // The right side replaces the left one on the same level, so depth is not changed.
                go_right = true;
            } else if (f.right > 0) {
                // The search came back to this frame from deeper levels. The left constraint is
                // still on the simplex and has to go before the right one is pushed.
                bb_solver_->pop_constraint();
                go_right = true;
            } else {
                backtrack = true;
            }
            if (go_right) {
                log(4) << "internal BB: going right, constraint: " << f.right << ", "
                       << bb_branch_term(f, f.right) << endlog;
                ++branches;
                bb_solver_->push_constraint(f.right);
                f.right = -f.right;
                if (bb_solver_->check(false)) {
                    sat = true;
                    continue;
                }
                log(4) << "internal BB: conflict right!" << endlog;
                take_bb_conflict(f, -f.right);
                backtrack = true;
            }
        }
        if (!backtrack) {
            continue;
        }
        // Takes off the branch constraint left on this level: the right one, or the left one when
        // the right side was jumped over.
        bb_solver_->pop_constraint();
        --depth;
        BBFrame& f = frames_.back();
        const int fl = std::abs(f.left);
        const int fr = std::abs(f.right);
        // Both sides of the root have failed. Its own two branch constraints cover all integer
        // cases and drop out of the conflict; the other ids are replaced by their sources.
        if (frames_.size() == 1) {
            log(4) << "internal BB: final conflict!" << endlog;
            conflict_.clear();
            for (std::size_t i = f.conflicts; i < bb_conflict_ids_.size(); ++i) {
                const int id = bb_conflict_ids_[i];
                if (id == fl || id == fr) {
                    continue;
                }
                log(4) << " BB: constr: " << id << endlog;
                auto src = sources_.find(id);
                if (src != sources_.end()) {
                    conflict_.insert(conflict_.end(), src->second.begin(), src->second.end());
                } else {
                    conflict_.push_back(id);
                }
            }
            if (proofs_enabled_) {
                final_proof = combine(fl, fr);
            }
            frames_.pop_back();
            sat = false;
            result = -1;
            break;
        }
        BBFrame& p = frames_[frames_.size() - 2];
        // The conflict of this node without its own branches. It copies a sorted part in order, so
        // it is sorted too, and the binary search below relies on that.
        std::vector<int> fs;
        for (std::size_t i = f.conflicts; i < bb_conflict_ids_.size(); ++i) {
            if (bb_conflict_ids_[i] != fl && bb_conflict_ids_[i] != fr) {
                fs.push_back(bb_conflict_ids_[i]);
            }
        }
        // Cuts off this frame's part, which makes the parent's part the last one, as
        // add_bb_conflicts requires.
        bb_conflict_ids_.resize(f.conflicts);
        bool jumped = false;
        // If the conflict does not use the parent's left constraint, it holds on the right side as
        // well, so that side need not be tried. With left id 41 and the conflict {3, 17}, the same
        // two constraints refute both sides. The negated id marks the right side as done.
        if (p.right > 0 && !std::binary_search(fs.begin(), fs.end(), std::abs(p.left))) {
            log(4) << "internal BB: backjumping over "
                   << "constraint: " << p.right << endlog;
            p.right = -p.right;
            bb_conflict_ids_.resize(p.conflicts);
            jumped = true;
        }
        if (proofs_enabled_) {
            // The proof goes under the branch of the parent that it refutes: the left one if the
            // right was jumped over or is still to be tried, and otherwise the right one.
            const int key = (jumped || p.right > 0) ? std::abs(p.left) : std::abs(p.right);
            proof::Proof* node = combine(fl, fr);
            proof::Proof*& slot = bb_proofs_[key];
            if (slot) {
                slot->unref();
            }
            slot = node;
            log(4) << "internal BB: "
                   << "attached proof to constraint: " << key << endlog;
        }
        add_bb_conflicts(p.conflicts, fs);
        log(4) << "internal BB: backtracking" << endlog;
        frames_.pop_back();
        sat = false;
    }
    // A search that went too deep lets go of its private simplex as well.
    unwind.done = !too_deep;
    if (unwind.done) {
        internal_bb_deinit();
    }
    // Only an infeasible search leaves a conflict behind.
    if (result >= 0) {
        conflict_.clear();
    }
    stats_[IBB_BRANCHES] += branches;
    if (final_proof) {
        if (conflict_proof_) {
            conflict_proof_->unref();
        }
        conflict_proof_ = final_proof;
        proof_set_ = true;
    }
    return result;
}

// Makes the next frame, trying a cut first when asked to, then a reduced form, then a single
// variable. Returns false, with no frame pushed, when none of them gives a branch.
bool Solver::internal_bb_branch(bool use_proof_cuts) {
    log(4) << "internal BB: building BBFrame" << endlog;
    // The frame's part of the conflict vector starts at the current end and is therefore empty.
    BBFrame frame{0, 0, 0, static_cast<std::uint32_t>(bb_conflict_ids_.size())};
    if (use_proof_cuts) {
        identify_defining_constraints(*bb_solver_);
        if (defining_constraints_infeasible() && good_unsat_proof()) {
            log(4) << "internal BB: branching on unsat proof: " << cut_ << endlog;
            // Division by the common factor of the coefficients lets the split below round the
            // constant further.
            cut_.eq.mult(cut_gcd_.inv());
            if (!cut_.eq.has_const()) {
                cut_.eq.add_const(QNumber(0L));
            }
            // A cut is only noted when it first turns up, and this node then branches in another
            // way; the split is made when the same cut comes again. For a cut 2x - 3y - 7/2 the
            // bound k is 3, giving 2x - 3y <= 3 and 2x - 3y >= 4.
            if (used_cuts_.find(cut_) != used_cuts_.end()) {
                la::LinearTerm lt;
                lt.op = la::LinearTerm::LE;
                for (const auto& p : cut_.eq) {
                    lt.equation.add_var(p.coeff, p.var);
                }
                const QNumber k = cut_.eq.get_const().neg().floor();
                lt.constant = k;
                frame.left = new_bb_constraint(lt);
                lt.op = la::LinearTerm::GE;
                lt.constant = k + QNumber(1L);
                frame.right = new_bb_constraint(lt);
            } else {
                used_cuts_.insert(cut_);
            }
        }
    }
    if (frame.left == 0 && !internal_bb_branch_on_form(frame)) {
        const int v = internal_bb_pick_variable();
        if (v == 0) {
            return false;
        }
        QNumber f;
        bb_solver_->get_floor_value(v, f);
        auto last = bb_last_floor_.find(v);
        // The floor of v has moved by at most one since the last branch on it. If such steps make
        // up at least half of the branches when a limit is hit, the run counts as creeping.
        if (last != bb_last_floor_.end() && cmp(abs(f - last->second), QNumber(1L)) <= 0) {
            ++bb_creep_steps_;
        }
        bb_last_floor_[v] = f;
        violated_.clear();
        frame.var = v;
        new_bb_var_branches(frame, f);
    }
    // The sides are swapped at random, so left in a frame means the side tried first and not the
    // lower one.
    if (rng_coin()) {
        std::swap(frame.left, frame.right);
    }
    frames_.push_back(std::move(frame));
    return true;
}

// Takes the fractional variable with the best score, the earlier one on a tie, or a random one
// when none has been scored. Artificial variables are not branched on when proofs are wanted.
// Returns 0 when no variable is left.
int Solver::internal_bb_pick_variable() {
    int best = 0;
    double best_score = 0.0;
    for (int v : violated_) {
        auto it = scores_.find(v);
        if (it == scores_.end() || (proofs_enabled_ && dioph_.is_artificial_var(v))) {
            continue;
        }
        const double s = it->second();
        if (best == 0 || s > best_score) {
            best = v;
            best_score = s;
        }
    }
    if (best != 0) {
        return best;
    }
    if (violated_.empty()) {
        return 0;
    }
    int v = violated_[rng_choice(static_cast<unsigned>(violated_.size()))];
    // The random draw fell on an artificial variable, so the first other one is taken, if there is
    // one.
    if (proofs_enabled_ && dioph_.is_artificial_var(v)) {
        v = 0;
        for (int w : violated_) {
            if (!dioph_.is_artificial_var(w)) {
                v = w;
                break;
            }
        }
    }
    return v;
}

// Pays only where the columns have large entries: small coefficients give
// short columns already. A row whose sum the rows bound from both sides
// has a known width w along that sum and weighs S / (w + 1); a row bounded
// from one side only weighs 1, as if its width were S. S exceeds what the
// unweighted rows give any column, so a narrow sum among rows of far larger
// coefficients still comes out as a form of its own.
void Solver::internal_bb_reduce_lattice() {
    // Sizes beyond these end the reduction without forms, which keeps its cost small beside the
    // search.
    const std::size_t max_vars = 12;
    const std::size_t max_rows = 128;
    const QNumber large(1L << 16);
    std::vector<int> vars;
    hsh::HashMap<int, std::size_t> column_of;
    IntMatrix rows;
    // The bounds a row puts on its sum in `rows`, moved to integers; none
    // when the row has a variable that is not an integer one.
    struct RowBounds {
        bool exact = true;
        bool has_upper = false;
        bool has_lower = false;
        QNumber upper;
        QNumber lower;
    };
    std::vector<RowBounds> row_bounds;
    bool pays = false;
    for (int c : bb_constraints_) {
        const la::LinearTerm& lt = get_linear_term(c);
        QNumber den(1L);
        QNumber content(0L);
        RowBounds rb;
        for (const auto& p : lt.equation) {
            if (sgn(p.coeff) == 0) {
                continue;
            }
            if (is_int_var(p.var) || dioph_.is_artificial_var(p.var)) {
                // Scaling by the common denominator and dividing by the common factor makes the
                // integer part coprime: for x/2 + 3y/4 the denominator is 4, the factor 1 and the
                // row 2x + 3y.
                den = lcm(den, p.coeff.get_den());
                content = gcd(content, p.coeff.get_num());
            } else {
                rb.exact = false;
            }
        }
        // No integer variable has a nonzero coefficient, so the row says nothing about the
        // lattice.
        if (sgn(content) == 0) {
            continue;
        }
        if (rows.size() == max_rows) {
            return;
        }
        std::vector<QNumber> row(vars.size(), QNumber(0L));
        for (const auto& p : lt.equation) {
            if (sgn(p.coeff) == 0 || !(is_int_var(p.var) || dioph_.is_artificial_var(p.var))) {
                continue;
            }
            auto it = column_of.find(p.var);
            if (it == column_of.end()) {
                if (vars.size() == max_vars) {
                    return;
                }
                it = column_of.insert(std::make_pair(p.var, vars.size())).first;
                vars.push_back(p.var);
                // A new variable adds a column, so the earlier rows get a zero for it and all rows
                // keep one length.
                for (auto& r : rows) {
                    r.push_back(QNumber(0L));
                }
                row.push_back(QNumber(0L));
            }
            QNumber a = p.coeff * den / content;
            pays = pays || cmp(abs(a), large) > 0;
            row[it->second] = std::move(a);
        }
        if (rb.exact) {
            // The bound is scaled like the row and then rounded inward: x/2 + 3y/4 against 7/8
            // becomes 2x + 3y against 7/2, which is 3 from above or 4 from below. The flags tell
            // which of the two counts.
            const QNumber k = (lt.constant - lt.equation.get_const()) * den / content;
            rb.has_upper = lt.op == la::LinearTerm::LE || lt.op == la::LinearTerm::EQ;
            rb.has_lower = lt.op == la::LinearTerm::GE || lt.op == la::LinearTerm::EQ;
            rb.upper = k.floor();
            rb.lower = k.is_integer() ? k : k.floor() + QNumber(1L);
        }
        rows.push_back(std::move(row));
        row_bounds.push_back(std::move(rb));
    }
    if (!pays || vars.size() < 2) {
        return;
    }
    // Rows of one sum (up to sign) share their bounds.
    auto sign_of = [](const std::vector<QNumber>& r) {
        for (const QNumber& x : r) {
            if (sgn(x) != 0) {
                return sgn(x);
            }
        }
        return 0;
    };
    std::vector<std::size_t> key_of(rows.size());
    std::vector<std::size_t> keys;
    std::vector<RowBounds> key_bounds;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int s = sign_of(rows[i]);
        std::size_t k = 0;
        for (; k < keys.size(); ++k) {
            const std::vector<QNumber>& r = rows[keys[k]];
            const int t = sign_of(r);
            bool same = true;
            for (std::size_t j = 0; j < r.size() && same; ++j) {
                same = s == t ? rows[i][j] == r[j] : rows[i][j] == r[j].neg();
            }
            if (same) {
                break;
            }
        }
        if (k == keys.size()) {
            keys.push_back(i);
            key_bounds.emplace_back();
        }
        key_of[i] = k;
        const RowBounds& rb = row_bounds[i];
        RowBounds& kb = key_bounds[k];
        // A row with a variable that is not an integer one belongs to a key but bounds nothing by
        // itself.
        if (!rb.exact) {
            continue;
        }
        // The row's sum is s times the key's.
        const bool flip = s != sign_of(rows[keys[k]]);
        const bool up = flip ? rb.has_lower : rb.has_upper;
        const bool lo = flip ? rb.has_upper : rb.has_lower;
        if (up) {
            const QNumber u = flip ? rb.lower.neg() : rb.upper;
            if (!kb.has_upper || u < kb.upper) {
                kb.upper = u;
            }
            kb.has_upper = true;
        }
        if (lo) {
            const QNumber l = flip ? rb.upper.neg() : rb.lower;
            if (!kb.has_lower || l > kb.lower) {
                kb.lower = l;
            }
            kb.has_lower = true;
        }
    }
    QNumber total(1L);
    for (const auto& r : rows) {
        for (const QNumber& x : r) {
            total += abs(x);
        }
    }
    // S is the squared total of the entries plus one, doubled for each variable: a total of 10
    // with 3 variables gives 800. A sum of width 0 then weighs 800 and one of width 7 weighs 100.
    QNumber scale = total * total;
    for (std::size_t j = 0; j < vars.size(); ++j) {
        scale *= QNumber(2L);
    }
    std::vector<QNumber> weight(rows.size(), QNumber(1L));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowBounds& kb = key_bounds[key_of[i]];
        if (!row_bounds[i].exact || !kb.has_upper || !kb.has_lower) {
            continue;
        }
        QNumber w = kb.upper - kb.lower;
        // The relaxation can be feasible while rounding makes the bounds cross: 1/3 <= sum <= 2/3
        // becomes 1 and 0, so w is -1 and w + 1 would divide by zero.
        if (sgn(w) < 0) {
            w = 0L;
        }
        const QNumber f = (scale / (w + QNumber(1L))).floor();
        if (f > weight[i]) {
            weight[i] = f;
        }
    }
    IntMatrix columns(vars.size(), std::vector<QNumber>(rows.size(), QNumber(0L)));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t j = 0; j < vars.size(); ++j) {
            columns[j][r] = rows[r][j] * weight[r];
        }
    }
    // Each exchange orthogonalizes again, at n^2 m products.
    const std::size_t n = vars.size();
    // The second bound falls with the size of the problem: 12 variables and 128 rows allow 16
    // exchanges, while 3 variables and 10 rows allow 32 * 9 = 288. There is at least one row here,
    // so the divisor is not zero.
    const std::size_t steps = std::min<std::size_t>(32 * n * n, 300000 / (n * n * rows.size()));
    const LatticeReduction red = reduce_lattice(columns, steps);
    bool identity = true;
    for (std::size_t i = 0; i < vars.size() && identity; ++i) {
        for (std::size_t j = 0; j < vars.size() && identity; ++j) {
            identity = cmp(red.u_inv[i][j], QNumber(i == j ? 1L : 0L)) == 0;
        }
    }
    // With the identity the forms would be the variables themselves, and those are better chosen
    // by their scores.
    if (identity) {
        return;
    }
    // Row i of u_inv gives form i. The columns applied to x equal the reduced columns applied to
    // u_inv x, and since both u and u_inv are integral, the forms are integers exactly when the
    // variables are. Splitting a form therefore loses no integer point.
    for (std::size_t i = 0; i < vars.size(); ++i) {
        la::LinearTerm form;
        form.op = la::LinearTerm::LE;
        for (std::size_t j = 0; j < vars.size(); ++j) {
            if (sgn(red.u_inv[i][j]) != 0) {
                form.equation.add_var(red.u_inv[i][j], vars[j]);
            }
        }
        // The squared length of the reduced column, which is enough for comparing lengths.
        QNumber length(0L);
        for (const QNumber& x : red.reduced[i]) {
            length.self_addmul(x, x);
        }
        bb_forms_.push_back(std::move(form));
        bb_form_lengths_.push_back(std::move(length));
    }
    log(4) << "internal BB: branching on " << bb_forms_.size() << " reduced forms" << endlog;
}

// The form of the longest reduced column among those with a fractional
// value: its range is the narrowest.
bool Solver::internal_bb_branch_on_form(BBFrame& frame) {
    std::size_t best = bb_forms_.size();
    la::DNumber best_value;
    for (std::size_t i = 0; i < bb_forms_.size(); ++i) {
        la::DNumber value;
        bool known = true;
        for (const auto& p : bb_forms_[i].equation) {
            la::DNumber x;
            // A form is considered only when each of its variables has a usable value.
            if (!bb_solver_->get_abstract_value(p.var, x) || x.is_inf()) {
                known = false;
                break;
            }
            value += x * p.coeff;
        }
        if (!known || integral(value)) {
            continue;
        }
        if (best == bb_forms_.size() || bb_form_lengths_[i] > bb_form_lengths_[best]) {
            best = i;
            best_value = value;
        }
    }
    // The variables in the forms may be integral while others are not; the caller then picks a
    // variable.
    if (best == bb_forms_.size()) {
        return false;
    }
    const QNumber f = best_value.floor();
    violated_.clear();
    // Works on a copy, since the stored form serves later branches too. frame.var stays 0, which
    // marks a branch that is not on a single variable.
    la::LinearTerm lt = bb_forms_[best];
    lt.op = la::LinearTerm::LE;
    lt.constant = f;
    frame.left = new_bb_constraint(lt);
    lt.op = la::LinearTerm::GE;
    lt.constant = f + QNumber(1L);
    frame.right = new_bb_constraint(lt);
    return true;
}

// Gathers the integer and artificial variables with fractional values into violated_, which the
// scoring and the choice of a variable use next. Other variables may be fractional, and those
// without a value are passed over.
bool Solver::internal_bb_model_is_integral() {
    violated_.clear();
    for (int x : bb_solver_->get_tableau().get_all_variables()) {
        la::DNumber value;
        if (!bb_solver_->get_abstract_value(x, value) || integral(value)) {
            continue;
        }
        if (dioph_.is_artificial_var(x) || is_int_var(x)) {
            violated_.push_back(x);
        }
    }
    return violated_.empty();
}

// Removes everything recorded for the constraints this search created, newest first. The ids are
// free for reuse afterwards, so no table may keep an entry under them. The private simplex is left
// alone, since a found model still lives in it.
void Solver::internal_bb_deinit() {
    for (auto it = bb_created_.rbegin(); it != bb_created_.rend(); ++it) {
        const int t = *it;
        linear_terms_.erase(t);
        auto eq = equations_.find(t);
        if (eq != equations_.end()) {
            // The equation is owned through equations_, so it is deleted before its entry is
            // erased.
            delete eq->second;
            equations_.erase(t);
        }
        bb_constraint_mapper_->retract_constraint(nullptr, t);
        term_mapper_->free_constraint(t);
        sources_.erase(t);
    }
    bb_created_.clear();
    // Its equations may have been those of created constraints.
    defining_.clear();
    frames_.clear();
    bb_conflict_ids_.clear();
    release_bb_proofs();
}

} // namespace laz
} // namespace zent
