// The free-input eliminator: replaces subterms whose inputs can be chosen
// freely by fresh proxies. Declared here for the model store's value
// calculators, which only ask it which terms are free.
#ifndef ZENTROV_PREPROCESS_FREECODER_H
#define ZENTROV_PREPROCESS_FREECODER_H

namespace zent {

class Term;

class FreeCoder {
public:
    virtual ~FreeCoder() = default;
    // True for a live proxy, or a constant found free.
    virtual bool is_proxy_for_unconstrained_term(const Term* t) const = 0;
};

} // namespace zent

#endif
