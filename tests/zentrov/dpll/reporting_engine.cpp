/*
 * Decides satisfiability in solve, which cycles through propagate, resolve_conflict after a
 * conflict, the theory checks, the assumptions and then a decision. values_, trail_, trail_lim_
 * and decisions_ move together: assign extends the first two, new_level opens an entry in the
 * third, its caller pushes the matching decision, and backtrack undoes all four. Clauses arrive as
 * signed variable numbers ended by 0, and add stores them without the 0 for the next scan.
 * Literals from enqueue_assignment wait in forced_ until propagate asks for their reasons.
 */
#include "tests/zentrov/dpll/reporting_engine.h"

#include "zentrov/dpll/dpllcallbackevents.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace dplltesting {

namespace {

std::string text(const char* name, const std::vector<int>& ints) {
    std::ostringstream out;
    out << name;
    for (int d : ints) {
        out << " " << d;
    }
    return out.str();
}

} // namespace

bool ReportingEngine::add_clause(std::vector<int>& clause, bool, bool in_callback) {
    // The hook runs before anything is recorded or stored, so when it throws, calls and clauses_
    // stay as they were.
    if (on_add_clause) {
        on_add_clause();
    }
    calls.push_back(text("add_clause", clause) + (in_callback ? " in callback" : ""));
    add(clause);
    return true;
}

// Stops at the first 0 and grows values_ until each variable read has a slot: {3, -1, 0} with only
// slot 0 present grows it to four entries. Nothing is propagated here. A list that starts with 0
// is stored as an empty clause, which propagate reports as a conflict.
void ReportingEngine::add(const std::vector<int>& ints) {
    std::vector<int> c;
    for (int d : ints) {
        if (d == 0) {
            break;
        }
        while (static_cast<std::size_t>(std::abs(d)) >= values_.size()) {
            values_.push_back(0);
        }
        c.push_back(d);
    }
    clauses_.push_back(c);
}

int ReportingEngine::val(int lit) const {
    // With values_[3] at -1, val(-3) is 1; an unassigned variable gives 0 under either sign. The
    // variable must already have a slot.
    return lit > 0 ? values_[lit] : -values_[-lit];
}

int ReportingEngine::level_of(int var) const {
    for (std::size_t i = 0; i < trail_.size(); ++i) {
        if (std::abs(trail_[i]) == var) {
            // Counts the levels that start at or before position i. With trail_lim_ {0, 2},
            // position 1 is on level 1 and position 2 on level 2; anything before the first limit
            // is on level 0.
            return static_cast<int>(std::upper_bound(trail_lim_.begin(), trail_lim_.end(), i) -
                                    trail_lim_.begin());
        }
    }
    return -1;
}

void ReportingEngine::assign(int lit) {
    values_[std::abs(lit)] = lit > 0 ? 1 : -1;
    trail_.push_back(lit);
    if (events_) {
        events_->inform_hook_of_assignment(lit);
    }
}

void ReportingEngine::new_level() {
    trail_lim_.push_back(trail_.size());
    if (events_) {
        events_->inform_hook_of_new_level();
    }
}

void ReportingEngine::backtrack(int level) {
    if (level >= this->level()) {
        return;
    }
    if (events_) {
        // Sent before the undoing, so the sink still finds the dropped literals on the trail.
        events_->inform_hook_of_backtrack(level);
    }
    // trail_lim_[level] is where level + 1 began. With limits {0, 2}, backtrack(1) trims the trail
    // to two literals and keeps one limit.
    const std::size_t stop = trail_lim_[static_cast<std::size_t>(level)];
    while (trail_.size() > stop) {
        values_[std::abs(trail_.back())] = 0;
        trail_.pop_back();
    }
    trail_lim_.resize(static_cast<std::size_t>(level));
    decisions_.resize(static_cast<std::size_t>(level));
    forced_.clear();
}

bool ReportingEngine::propagate() {
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<int> forced;
        // Swapped out first, so a literal the sink enqueues while giving a reason lands in forced_
        // and does not disturb this loop. A forced literal is not assigned here: its reason clause
        // is added, and the scan below finds it unit.
        forced.swap(forced_);
        for (int f : forced) {
            std::vector<int> reason;
            events_->ask_hook_for_theory_reason(f, reason);
            add(reason);
        }
        for (const std::vector<int>& c : clauses_) {
            int open = 0;
            int last = 0;
            bool sat = false;
            for (int d : c) {
                const int v = val(d);
                sat = sat || v == 1;
                if (v == 0) {
                    ++open;
                    last = d;
                }
            }
            if (sat) {
                continue;
            }
            if (open == 0) {
                return false;
            }
            // A clause with one open literal and the rest false forces that literal. Clauses
            // already scanned may have become unit through it, hence another pass.
            if (open == 1) {
                assign(last);
                changed = true;
            }
        }
    }
    return true;
}

bool ReportingEngine::resolve_conflict(std::size_t assumption_levels) {
    while (level() > static_cast<int>(assumption_levels)) {
        // Copied, because backtrack shrinks decisions_. A flipped level has had both signs tried
        // and is dropped: with decisions -1 (not flipped) and 2 (flipped), both levels go and
        // level 1 reopens with 1, marked flipped.
        const Decision d = decisions_.back();
        backtrack(level() - 1);
        if (!d.flipped) {
            new_level();
            decisions_.push_back(Decision{-d.lit, true});
            assign(-d.lit);
            return true;
        }
    }
    return false;
}

bool ReportingEngine::solve(std::vector<int>& assumptions, std::vector<int>& failed) {
    calls.push_back(text("solve", assumptions));
    backtrack(0);
    // Needed besides backtrack, which returns early at level 0 without clearing forced_.
    forced_.clear();
    std::vector<int> assumed(assumptions.begin(),
                             std::find(assumptions.begin(), assumptions.end(), 0));
    for (int a : assumed) {
        while (static_cast<std::size_t>(std::abs(a)) >= values_.size()) {
            values_.push_back(0);
        }
    }
    std::vector<int> out;
    for (;;) {
        if (!propagate()) {
            if (!resolve_conflict(assumed.size())) {
                // Only the closing 0: the conflict is not traced to particular assumptions.
                failed.assign(1, 0);
                return false;
            }
            continue;
        }
        int status = zent::dpll::DpllCallbackEvents::CONSISTENT;
        if (events_) {
            out.clear();
            status = events_->no_conflict_ater_bcp(out);
        }
        if (status == zent::dpll::DpllCallbackEvents::THEORY_CONFLICT) {
            // The theory's clause is just stored; the next propagate meets it like any other
            // clause.
            add(out);
            continue;
        }
        if (status == zent::dpll::DpllCallbackEvents::CONTINUE) {
            continue;
        }
        // Level i + 1 belongs to assumption i, so an assumption that already holds still gets a
        // level, left empty. Marking it flipped keeps resolve_conflict from trying its negation.
        if (level() < static_cast<int>(assumed.size())) {
            const int a = assumed[static_cast<std::size_t>(level())];
            if (val(a) == -1) {
                failed.assign({-a, 0});
                return false;
            }
            new_level();
            decisions_.push_back(Decision{a, true});
            if (val(a) == 0) {
                assign(a);
            }
            continue;
        }
        int free = 0;
        // Picks the lowest unassigned variable, and the decision tries it false first. Slot 0 is
        // no variable.
        for (std::size_t v = 1; v < values_.size() && free == 0; ++v) {
            free = values_[v] == 0 ? static_cast<int>(v) : 0;
        }
        if (free == 0) {
            if (!events_) {
                return true;
            }
            out.clear();
            status = events_->model_found(out);
            if (status == zent::dpll::DpllCallbackEvents::THEORY_CONFLICT) {
                add(out);
                continue;
            }
            if (status == zent::dpll::DpllCallbackEvents::CONTINUE) {
                continue;
            }
            // The assignment stays in place for model_value until the next solve backtracks.
            return true;
        }
        new_level();
        decisions_.push_back(Decision{-free, false});
        assign(-free);
    }
}

int ReportingEngine::model_value(int var) {
    // A variable without a slot reads as 0, unassigned.
    return static_cast<std::size_t>(var) < values_.size() ? values_[var] : 0;
}

void ReportingEngine::set_decision_var(int var, bool decision) {
    calls.push_back(text("set_decision_var", {var, decision ? 1 : 0}));
}

void ReportingEngine::set_frozen(int var, bool frozen) {
    calls.push_back(text("set_frozen", {var, frozen ? 1 : 0}));
}

int ReportingEngine::new_var(bool, bool) {
    calls.push_back("new_var");
    values_.push_back(0);
    // Slot 0 exists from the start, so the first variable is 1.
    return static_cast<int>(values_.size()) - 1;
}

void ReportingEngine::enqueue_assignment(int lit) {
    calls.push_back(text("enqueue_assignment", {lit}));
    forced_.push_back(lit);
}

void ReportingEngine::remove_clauses_containing(int var) {
    calls.push_back(text("remove_clauses_containing", {var}));
    // Drops clauses with the variable under either sign. Its slot and any value already derived
    // stay.
    clauses_.erase(std::remove_if(clauses_.begin(), clauses_.end(),
                                  [var](const std::vector<int>& c) {
                                      return std::find_if(c.begin(), c.end(), [var](int d) {
                                                 return std::abs(d) == var;
                                             }) != c.end();
                                  }),
                   clauses_.end());
}

void ReportingEngine::reset_interface() {
    calls.push_back("reset_interface");
}

void ReportingEngine::fiver_reset() {
    calls.push_back("fiver_reset");
}

void ReportingEngine::set_callback_sink(zent::dpll::DpllCallbackEvents* events) {
    events_ = events;
}

} // namespace dplltesting
