/*
 * By default model enumeration accepts each model it is given, so the search goes on, and offers
 * no new clause.
 */
#include "zentrov/dpll/allsatmodelfoundhook.h"

namespace zent {

AllSatModelFoundHook::~AllSatModelFoundHook() = default;

bool AllSatModelFoundHook::operator()(const std::vector<TheoryLit>&) const {
    return true;
}

bool AllSatModelFoundHook::has_new_clauses() const {
    return false;
}

void AllSatModelFoundHook::get_new_clause(std::vector<TheoryLit>&) const {}

} // namespace zent
