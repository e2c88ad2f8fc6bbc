// A term manager with the standard simplifier and a constraint encoder over
// it, for the encoder tests.
#ifndef TESTS_ZENTROV_PREPROCESS_ENCODERTESTING_H
#define TESTS_ZENTROV_PREPROCESS_ENCODERTESTING_H

#include "zentrov/preprocess/constraintencoder.h"
#include "zentrov/preprocess/termiteencoder.h"
#include "zentrov/terms/termmanager.h"

#include "tests/zentrov/simplify/simplifytesting.h"

#include <memory>
#include <string>
#include <vector>

namespace encodertesting {

using zent::ConstraintEncoder;
using zent::Term;

class Encoding : public simplifytesting::Simplifying {
protected:
    ConstraintEncoder& encoder(bool removal = false, bool simplification = false,
                               bool minimization = false, int limit = 0) {
        enc = std::make_unique<ConstraintEncoder>(
            &tm, ConstraintEncoder::config{removal, simplification, minimization, limit});
        return *enc;
    }

    std::vector<std::string> texts(const std::vector<const Term*>& terms) {
        std::vector<std::string> out;
        for (const Term* t : terms) {
            out.push_back(t->to_str());
        }
        return out;
    }

    // The constraints that encode hands back for f, as texts.
    std::vector<std::string> constraints_of(const Term* f) {
        std::vector<const Term*> out;
        enc->encode(f, &out);
        return texts(out);
    }

    std::unique_ptr<ConstraintEncoder> enc;
    // Two conditions and two integers.
    const Term* c = bool_var("c");
    const Term* d = bool_var("d");
    const Term* x = int_var("x");
    const Term* y = int_var("y");
};

} // namespace encodertesting

#endif
