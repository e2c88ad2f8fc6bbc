/*
 * Gives each sink its serial number and turns the fixed-size shorthands into a fill of
 * `current_clause` followed by the virtual add_clause, so the derived sink alone decides what
 * becomes of the literals.
 */
#include "zentrov/theory/bv/clausesink.h"

namespace zent {
namespace bv {

namespace {

std::uint64_t next_sink_serial = 0;

} // namespace

ClauseSink::ClauseSink() : serial_(++next_sink_serial) {}

ClauseSink::~ClauseSink() = default;

void ClauseSink::set_logger(Logger*) {}

void ClauseSink::set_termination_test(const TerminationTest*) {}

// Clearing first drops any literals left from a clause that was filled but not committed.
void ClauseSink::clause(BvLit a, BvLit b) {
    current_clause.clear();
    current_clause.push_back(a);
    current_clause.push_back(b);
    add_clause();
}

void ClauseSink::clause(BvLit a, BvLit b, BvLit c) {
    current_clause.clear();
    current_clause.push_back(a);
    current_clause.push_back(b);
    current_clause.push_back(c);
    add_clause();
}

void ClauseSink::clause(BvLit a, BvLit b, BvLit c, BvLit d) {
    current_clause.clear();
    current_clause.push_back(a);
    current_clause.push_back(b);
    current_clause.push_back(c);
    current_clause.push_back(d);
    add_clause();
}

} // namespace bv
} // namespace zent
