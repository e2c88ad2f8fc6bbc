// An external SAT engine for the tests: the installed MiniSat behind the
// plug-in interface. It reports no events, so it serves problems without
// theories only.
#ifndef TESTS_ZENTROV_DPLL_MINISAT_ENGINE_H
#define TESTS_ZENTROV_DPLL_MINISAT_ENGINE_H

#include "zentrov/dpll/externaldpllinterface.h"

#include <memory>

namespace dplltesting {

std::unique_ptr<zent::dpll::ExternalDpllInterface> make_minisat_engine();

} // namespace dplltesting

#endif
