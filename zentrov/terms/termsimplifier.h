// Construction-time simplification hook of the term manager.
#ifndef ZENTROV_TERMS_TERMSIMPLIFIER_H
#define ZENTROV_TERMS_TERMSIMPLIFIER_H

#include <vector>

namespace zent {

class Symbol;
class Term;

// Installed in a term manager, which consults it for every application
// while simplification is on. It answers an equivalent term of the symbol's
// output type, or null to let the manager build the plain application. The
// manager never owns it.
class TermSimplifier {
public:
    virtual ~TermSimplifier() = default;
    // args may be the manager's shared argument list: read it before building
    // further terms.
    virtual const Term* operator()(const Symbol* symbol, const std::vector<const Term*>& args) = 0;
};

} // namespace zent

#endif
