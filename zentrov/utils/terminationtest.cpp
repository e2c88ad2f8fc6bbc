/*
 * The default poll does nothing, so a computation polling it continues.
 */
#include "zentrov/utils/terminationtest.h"

namespace zent {

TerminationTest::~TerminationTest() = default;

void TerminationTest::operator()() const {}

} // namespace zent
