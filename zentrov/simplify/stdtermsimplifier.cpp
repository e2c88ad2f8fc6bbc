/*
 * Simplifies each application as it is built, in two stages. The symbol's tag selects a simplifier
 * from a table, or the application is built plainly if there is none; the candidate then goes
 * through one step of the normalizer's rules. Simplifiers may build further terms and so re-enter
 * the operator, which is why each nesting level works on its own argument copy, chosen by a depth
 * counter. The table owns its simplifiers, and the constructor fills both the table and the rule
 * set before any term is simplified.
 */
#include "zentrov/simplify/stdtermsimplifier.h"

#include "zentrov/simplify/bvrewriterules.h"
#include "zentrov/simplify/termsimplifications.h"

#include <memory>

namespace zent {

namespace {

// Leaves one argument-copy level however the simplification ends.
class Nesting {
public:
    explicit Nesting(std::size_t& depth) : depth_(depth) { ++depth_; }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    std::size_t& depth_;
};

} // namespace

// The fallback for a simplifier that overrides nothing: it calls do_make_term directly, so the
// application is built as it stands.
const Term* StdTermSimplifier::simpl_fun::operator()(TermManager* mgr, const Symbol* s,
                                                     std::vector<const Term*>& args) {
    return mgr->do_make_term(s, args);
}

StdTermSimplifier::StdTermSimplifier(TermManager* mgr) : mgr_(mgr), normalizer_(mgr), depth_(0) {
    try {
        // The destructor does not run for an object whose constructor throws, so the simplifiers
        // registered up to that point have to be deleted here before the exception goes on. By now
        // all members are initialized, which registration relies on since it already writes to the
        // table and the normalizer.
        termsimpl::register_standard_simplifications(mgr, this);
    } catch (...) {
        for (auto& entry : table_) {
            delete entry.second;
        }
        throw;
    }
}

StdTermSimplifier::~StdTermSimplifier() {
    for (auto& entry : table_) {
        delete entry.second;
    }
}

// The lookup comes before the insertion so that a duplicate tag leaves the table unchanged.
// Overwriting the entry instead would lose the only pointer through which the earlier simplifier
// is deleted.
void StdTermSimplifier::register_simplification(SymbolTag::tag tag, simpl_fun* f) {
    auto found = table_.find(tag);
    if (found != table_.end()) {
        throw Exception("simplification for " + SymbolTag::to_str(tag) + " already registered");
    }
    table_[tag] = f;
}

void StdTermSimplifier::register_normalization(TermNormalizer::norm_fun* r) {
    normalizer_.register_rule(r);
}

void StdTermSimplifier::set_logger(Logger* l) {
    normalizer_.set_logger(l);
}

// The pointer stays owned by the table and is valid as long as this object lives; null means the
// tag has no simplifier.
StdTermSimplifier::simpl_fun* StdTermSimplifier::get_simplification(SymbolTag::tag tag) const {
    auto found = table_.find(tag);
    return found == table_.end() ? nullptr : found->second;
}

const Term* StdTermSimplifier::operator()(const Symbol* s, const std::vector<const Term*>& args) {
    // Constants are built by the manager; a wrong argument count (possible
    // with type checking off) is refused by it too.
    if (args.empty() || args.size() != s->get_arity()) {
        return nullptr;
    }
    const Term* candidate;
    auto found = table_.find(mgr_->get_tag(s));
    if (found == table_.end()) {
        candidate = mgr_->do_make_term(s, args);
    } else {
        // Depth grows by one per nested call, so at most one level is missing here. The first call
        // uses level 0, a term built inside its simplifier uses level 1, and so on. Levels are
        // kept after use, so later calls can reuse their storage.
        if (arg_copies_.size() <= depth_) {
            arg_copies_.emplace_back();
        }
        // This reference must survive nested calls that append levels. A deque keeps references to
        // its elements valid on emplace_back; a vector of vectors could reallocate and leave the
        // outer simplifier with a dangling argument list.
        std::vector<const Term*>& copy = arg_copies_[depth_];
        copy.assign(args.begin(), args.end());
        // Raised only after the copy is picked, so that this call keeps its level and nested ones
        // take the next. The block ends before the normalizer runs, when the copy is no longer
        // needed and its level may be reused.
        Nesting nesting(depth_);
        candidate = (*found->second)(mgr_, s, copy);
    }
    return normalizer_.norm_single(candidate);
}

namespace termsimpl {

namespace {

// The unique_ptr keeps the simplifier until registration has succeeded and the table owns it.
// Releasing it earlier would leak it when the tag is taken; not releasing it would delete it
// twice.
template <class Simpl, class... Params>
void add(StdTermSimplifier* simplifier, SymbolTag::tag tag, Params... params) {
    auto f = std::make_unique<Simpl>(params...);
    simplifier->register_simplification(tag, f.get());
    f.release();
}

} // namespace

// Meant to run once per simplifier: a second run throws at the first tag, AND, because it is
// already registered.
void register_standard_simplifications(TermManager* mgr, StdTermSimplifier* simplifier) {
    const DataType* real = mgr->get_rational_type();
    const DataType* integer = mgr->get_integer_type();
    add<AndSimpl>(simplifier, SymbolTag::AND);
    add<OrSimpl>(simplifier, SymbolTag::OR);
    add<NotSimpl>(simplifier, SymbolTag::NOT);
    add<IffSimpl>(simplifier, SymbolTag::IFF);
    add<TermIteSimpl>(simplifier, SymbolTag::ITE);
    add<EqLeqSimpl>(simplifier, SymbolTag::EQ, real, integer);
    add<PlusSimpl>(simplifier, SymbolTag::PLUS);
    add<TimesSimpl>(simplifier, SymbolTag::TIMES);
    add<FloorSimpl>(simplifier, SymbolTag::FLOOR);
    // EQ and LEQ share a class but need separate objects, since the table deletes every entry by
    // itself.
    add<EqLeqSimpl>(simplifier, SymbolTag::LEQ, real, integer);
    add<IntModCongrSimpl>(simplifier, SymbolTag::INT_MOD_CONGR);
    add<ArrayWriteSimpl>(simplifier, SymbolTag::ARRAY_WRITE, real, integer);
    add<UfArgArithSimpl>(simplifier, SymbolTag::UNKNOWN, real, integer);
    add<ArrayReadSimpl>(simplifier, SymbolTag::ARRAY_READ, real, integer);
    add<BVConcatSimpl>(simplifier, SymbolTag::BV_CONCAT);
    add<BVSelectSimpl>(simplifier, SymbolTag::BV_EXTRACT);
    add<BVNotSimpl>(simplifier, SymbolTag::BV_NOT);
    add<BVAndSimpl>(simplifier, SymbolTag::BV_AND);
    add<BVOrSimpl>(simplifier, SymbolTag::BV_OR);
    add<BVXorSimpl>(simplifier, SymbolTag::BV_XOR);
    add<BVUltSimpl>(simplifier, SymbolTag::BV_ULT);
    add<BVSltSimpl>(simplifier, SymbolTag::BV_SLT);
    add<BVUleSimpl>(simplifier, SymbolTag::BV_ULE);
    add<BVSleSimpl>(simplifier, SymbolTag::BV_SLE);
    add<BVCompSimpl>(simplifier, SymbolTag::BV_COMP);
    add<BVNegSimpl>(simplifier, SymbolTag::BV_NEG);
    add<BVAddSimpl>(simplifier, SymbolTag::BV_ADD);
    add<BVSubSimpl>(simplifier, SymbolTag::BV_SUB);
    add<BVMulSimpl>(simplifier, SymbolTag::BV_MUL);
    add<BVUdivSimpl>(simplifier, SymbolTag::BV_UDIV);
    add<BVSdivSimpl>(simplifier, SymbolTag::BV_SDIV);
    add<BVUremSimpl>(simplifier, SymbolTag::BV_UREM);
    add<BVSremSimpl>(simplifier, SymbolTag::BV_SREM);
    add<BVLslSimpl>(simplifier, SymbolTag::BV_LSHL);
    add<BVLsrSimpl>(simplifier, SymbolTag::BV_LSHR);
    add<BVAsrSimpl>(simplifier, SymbolTag::BV_ASHR);
    add<BVRolSimpl>(simplifier, SymbolTag::BV_ROL);
    add<BVRorSimpl>(simplifier, SymbolTag::BV_ROR);
    add<BVZextSimpl>(simplifier, SymbolTag::BV_ZEXT);
    add<BVSextSimpl>(simplifier, SymbolTag::BV_SEXT);
    add<FpAddSimpl>(simplifier, SymbolTag::FP_ADD);
    add<FpSubSimpl>(simplifier, SymbolTag::FP_SUB);
    add<FpMulSimpl>(simplifier, SymbolTag::FP_MUL);
    add<FpDivSimpl>(simplifier, SymbolTag::FP_DIV);
    add<FpNegSimpl>(simplifier, SymbolTag::FP_NEG);
    add<FpCastSimpl>(simplifier, SymbolTag::FP_CAST);
    add<FpEqSimpl>(simplifier, SymbolTag::FP_EQ);
    add<FpLtSimpl>(simplifier, SymbolTag::FP_LT);
    add<FpLeSimpl>(simplifier, SymbolTag::FP_LE);
    add<FpToBvSimpl>(simplifier, SymbolTag::FP_TO_BV);
    add<FpFromSBvSimpl>(simplifier, SymbolTag::FP_FROM_SBV);
    add<FpFromUBvSimpl>(simplifier, SymbolTag::FP_FROM_UBV);
    add<FpAsIEEEBvSimpl>(simplifier, SymbolTag::FP_AS_IEEEBV);
    add<FpFromIEEEBvSimpl>(simplifier, SymbolTag::FP_FROM_IEEEBV);
    add<FpIsNaNSimpl>(simplifier, SymbolTag::FP_ISNAN);
    add<FpIsInfSimpl>(simplifier, SymbolTag::FP_ISINF);
    add<FpIsZeroSimpl>(simplifier, SymbolTag::FP_ISZERO);
    add<FpIsSubnormalSimpl>(simplifier, SymbolTag::FP_ISSUBNORMAL);
    add<IntToBvSimpl>(simplifier, SymbolTag::INT_TO_BV);
    add<IntFromSBvSimpl>(simplifier, SymbolTag::INT_FROM_SBV);
    add<IntFromUBvSimpl>(simplifier, SymbolTag::INT_FROM_UBV);
    // These rules go to the normalizer, not the table, so they see the candidate after the tag's
    // simplifier has finished.
    register_generated_standard_rules(&simplifier->get_normalizer());
}

} // namespace termsimpl

} // namespace zent
