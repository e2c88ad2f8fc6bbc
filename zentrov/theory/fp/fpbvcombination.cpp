#include "zentrov/theory/fp/fpbvcombination.h"

namespace zent {

FpBvCombListener::~FpBvCombListener() = default;

FpBvCombination::~FpBvCombination() = default;

FpBvDpllCombination::~FpBvDpllCombination() = default;

bool FpBvDpllCombination::activate_interface_equalities() {
    // With both listeners there is still no shared bit to make an atom of.
    return false;
}

} // namespace zent
