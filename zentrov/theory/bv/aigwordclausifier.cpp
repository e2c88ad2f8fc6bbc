/*
 * Turns bit-vector and Boolean terms into words of edges in one and-inverter graph, then turns
 * parts of that graph into clauses on request. The frame walks a term and calls back for each
 * operator: a registered hook builds the word from the children's words, and an opaque term gets
 * constants or fresh inputs. Requests then encode the cone of an edge through a sink that shares
 * the label map, so later requests reuse literals given earlier. Backtrack points bound the life
 * of labels but not of graph nodes or words, so after a pop the same word can be encoded again
 * under new literals.
 */
#include "zentrov/theory/bv/aigwordclausifier.h"

#include "zentrov/aig/aigcnf.h"
#include "zentrov/utils/bvnumber.h"
#include "zentrov/utils/hashmap.h"

#include <iostream>
#include <utility>

namespace zent {
namespace bv {

// Fills the hook table that decides which operators get circuits; a tag left out ends in the
// opaque cases of call_hook. The input counter is only ever incremented, so no two fresh inputs
// share a graph variable, even after retracts and pops.
AigWordClausifier::AigWordClausifier(TermManager* term_manager, bool logic_synthesis)
    : logic_synthesis_(logic_synthesis), input_counter_(2), term_manager_(term_manager),
      frame_("BV:AIG Word clausifier - ") {
    register_hook(SymbolTag::BV_NOT, &AigWordClausifier::word_not);
    register_hook(SymbolTag::BV_OR, &AigWordClausifier::word_or);
    // The casts pick the overload taking a term, since these names also exist as operations on
    // words; without them the member pointer would be ambiguous.
    register_hook(SymbolTag::BV_AND, static_cast<Hook>(&AigWordClausifier::word_and));
    register_hook(SymbolTag::BV_XOR, &AigWordClausifier::word_xor);
    register_hook(SymbolTag::BV_LSHR, &AigWordClausifier::word_lsr);
    register_hook(SymbolTag::BV_ASHR, &AigWordClausifier::word_asr);
    register_hook(SymbolTag::BV_LSHL, &AigWordClausifier::word_lsl);
    register_hook(SymbolTag::BV_ROL, &AigWordClausifier::word_rol);
    register_hook(SymbolTag::BV_ROR, &AigWordClausifier::word_ror);
    register_hook(SymbolTag::BV_EXTRACT, &AigWordClausifier::word_sel);
    register_hook(SymbolTag::BV_CONCAT, &AigWordClausifier::word_concat);
    register_hook(SymbolTag::BV_ZEXT, &AigWordClausifier::word_zext);
    register_hook(SymbolTag::BV_SEXT, &AigWordClausifier::word_sext);
    register_hook(SymbolTag::BV_NEG, static_cast<Hook>(&AigWordClausifier::word_neg));
    register_hook(SymbolTag::BV_ADD, static_cast<Hook>(&AigWordClausifier::word_add));
    register_hook(SymbolTag::BV_SUB, &AigWordClausifier::word_sub);
    register_hook(SymbolTag::BV_MUL, &AigWordClausifier::word_mul);
    register_hook(SymbolTag::BV_SDIV, &AigWordClausifier::word_sdiv);
    register_hook(SymbolTag::BV_SREM, &AigWordClausifier::word_srem);
    register_hook(SymbolTag::BV_UDIV, &AigWordClausifier::word_udiv);
    register_hook(SymbolTag::BV_UREM, &AigWordClausifier::word_urem);
    register_hook(SymbolTag::BV_ULT, static_cast<Hook>(&AigWordClausifier::word_ult));
    register_hook(SymbolTag::BV_ULE, static_cast<Hook>(&AigWordClausifier::word_ule));
    register_hook(SymbolTag::BV_SLT, &AigWordClausifier::word_slt);
    register_hook(SymbolTag::BV_SLE, &AigWordClausifier::word_sle);
    // One hook serves both: a one-bit vector and a Boolean are each a word of one edge.
    register_hook(SymbolTag::BV_COMP, static_cast<Hook>(&AigWordClausifier::word_equal));
    register_hook(SymbolTag::EQ, static_cast<Hook>(&AigWordClausifier::word_equal));
    register_hook(SymbolTag::NOT, &AigWordClausifier::bool_not);
    register_hook(SymbolTag::AND, &AigWordClausifier::bool_and);
    register_hook(SymbolTag::OR, &AigWordClausifier::bool_or);
    register_hook(SymbolTag::IFF, &AigWordClausifier::bool_iff);
}

AigWordClausifier::~AigWordClausifier() = default;

void AigWordClausifier::set_logger(Logger* logger) {
    frame_.set_logger(logger);
}

void AigWordClausifier::set_termination_test(const TerminationTest* test) {
    frame_.set_termination_test(test);
}

// The two conversion hooks are absent from the constructor's table and travel with the switch
// instead. call_hook passes the same switch to opaque_word, so hooks and opaque cases follow one
// setting.
void AigWordClausifier::set_fp_combination(bool on) {
    frame_.set_fp_combination(on, &AigWordClausifier::fp_to_bv, &AigWordClausifier::fp_as_ieeebv);
}

bool AigWordClausifier::get_new_fp_terms(std::vector<const Term*>& out) {
    std::vector<const Term*> recorded;
    if (!frame_.get_new_fp_terms(recorded)) {
        return false;
    }
    // Terms handed over again at pops: each once, and only with a word.
    std::vector<const Term*> live;
    // A term can be recorded twice, by its own handler and again by a pop, while a retract may
    // have removed its word since. The set keeps the first occurrence, so the order of recording
    // is preserved.
    hsh::HashSet<const Term*> seen;
    for (const Term* t : recorded) {
        if (is_cached(t) && seen.insert(t).second) {
            live.push_back(t);
        }
    }
    if (live.empty()) {
        return false;
    }
    // Their bits are made in the point open now: its pop hands them over again.
    if (!frames_.empty()) {
        // Terms are noted when handed out, not when recorded, because the caller makes their
        // shared literals under the point open at that moment.
        std::vector<const Term*>& shared = frames_.back().shared;
        shared.insert(shared.end(), live.begin(), live.end());
    }
    out.swap(live);
    return true;
}

bool AigWordClausifier::is_cached(const Term* t) const {
    return frame_.is_cached(t);
}

bool AigWordClausifier::is_terminal(const Term* t) const {
    return is_terminal_term(*term_manager_, t);
}

// Takes back words only: labels and graph nodes stay, so a term built again over the same nodes
// finds its literals still there.
void AigWordClausifier::retract_upto(const Term* t) {
    frame_.retract_upto(t);
}

// ---- The walk ---------------------------------------------------------------------

AigWordClausifier::edge AigWordClausifier::bit_blast(const Term* t) {
    // The first callback gives one term its word, the second raises for a term left without one.
    // Index 0 is the whole value of a Boolean; for a vector it is just the least significant bit,
    // so callers that need the rest use lookup afterwards.
    return frame_.bit_blast(
        *term_manager_, t, [this](const Term* u, SymbolTag::tag tag) { call_hook(u, tag); },
        [this](const Term* u) { fail(u); })[0];
}

void AigWordClausifier::call_hook(const Term* u, SymbolTag::tag tag) {
    // Polling here lets a long walk stop between two terms, before the next word is begun.
    frame_.poll();
    if (log_on(3)) {
        log(3) << "calling a hook for " << u << endlog;
    }
    if (has_hook(tag)) {
        (this->*frame_.hook(tag))(u);
        return;
    }
    if (log_on(1)) {
        log(1) << "no hook for " << u << endlog;
    }
    switch (opaque_word(*term_manager_, u, frame_.fp_combination())) {
    case OpaqueWord::constant:
        word_constant(u);
        break;
    case OpaqueWord::variable:
        generic_variable(u);
        break;
    case OpaqueWord::fp_variable:
        fp_variable(u);
        break;
    case OpaqueWord::rounding_variable:
        fp_rounding_variable(u);
        break;
    case OpaqueWord::none:
        // No word is cached in this case; the term is only logged, and the error comes from fail.
        if (log_on(1)) {
            log_unsupported(log(1), *term_manager_, u);
        }
        std::cout.flush();
        break;
    }
}

void AigWordClausifier::fail(const Term* t) const {
    throw error("not supported! " + t->to_shallow_str());
}

void AigWordClausifier::notify_interface_term(const Term* t, ClauseSink&) {
    if (!is_cached(t)) {
        bit_blast(t);
    }
}

// ---- Clause requests -------------------------------------------------------------

AigClauseSink AigWordClausifier::request_sink(ClauseSink& sink) {
    // The sink holds a pointer into the innermost frame, so it must not outlive a push or pop,
    // which can move or destroy that frame. With no point open the pointer is null and the new
    // labels are recorded for no pop, hence stay.
    return AigClauseSink(term_manager_, sink, &labels_,
                         frames_.empty() ? nullptr : &frames_.back().labelled);
}

void AigWordClausifier::encode(edge e, AigClauseSink& sink) {
    if (logic_synthesis_) {
        aig_.aig2cnf_ls(e, sink);
    } else {
        aig_.aig2cnf_tseitin(e, sink);
    }
}

// Adds the unit clause a. The sink's clause buffer is cleared first, so literals a caller had
// gathered there are lost.
void AigWordClausifier::emit(ClauseSink& sink, BvLit a) {
    sink.current_clause.clear();
    sink.current_clause.push_back(a);
    sink.add_clause();
}

BvLit AigWordClausifier::bit_blast(const Term* t, ClauseSink& sink) {
    const edge e = bit_blast(t);
    // Constant roots have no cone to encode, so they return before a sink is set up or a proxy is
    // asked for.
    if (e == aig_.aig_true()) {
        return l_true;
    }
    if (e == aig_.aig_false()) {
        return l_false;
    }
    AigClauseSink aig_sink = request_sink(sink);
    BvLit proxy = l_undef;
    const bool has_proxy = sink.get_proxy(t, &proxy);
    const unsigned long node = AigManager::aig_node_ref(e);
    // Presetting works only while the node has no label: an existing label already stands in
    // earlier clauses and cannot be replaced. The sign moves onto the node: with proxy 7 and a
    // complemented edge, the node is labelled -7, so the edge itself reads as 7. This must precede
    // encode, which would otherwise choose its own literal for the root.
    if (has_proxy && labels_.find(node) == labels_.end()) {
        // The circuit defines the proxy itself.
        aig_sink.preset(node, AigManager::aig_sign(e) ? -proxy : proxy);
        proxy = l_undef;
    }
    if (log_on(4)) {
        log(4) << "bit blasting term: " << t->get_id() << endlog;
    }
    encode(e, aig_sink);
    const BvLit r = aig_sink.result;
    // Equal literals occur when an earlier request labelled the node with this same proxy; nothing
    // is left to tie.
    if (proxy == l_undef || r == proxy) {
        return r;
    }
    // The node kept its older label, so two clauses make the proxy equivalent to it.
    sink.clause(-r, proxy);
    sink.clause(-proxy, r);
    return proxy;
}

// Makes l equivalent to the equality of a and b, whose words must have the same width, since the
// loop indexes both by the size of a's.
bool AigWordClausifier::bit_blast_theory_eq(BvLit l, const Term* a, const Term* b,
                                            ClauseSink& sink) {
    if (!is_cached(a)) {
        bit_blast(a);
    }
    if (!is_cached(b)) {
        bit_blast(b);
    }
    const Word& x = *lookup(a);
    const Word& y = *lookup(b);
    edge e = aig_.aig_true();
    for (std::size_t i = 0; i < x.size(); ++i) {
        e = aig_.aig_and(e, aig_.aig_iff(x[i], y[i]));
    }
    // The words can never be equal. No clause is made and l stays unconstrained; the false result
    // is how the caller learns of it.
    if (e == aig_.aig_false()) {
        return false;
    }
    // The equality holds for all inputs, so l is asserted as a unit.
    if (e == aig_.aig_true()) {
        emit(sink, l);
        return true;
    }
    AigClauseSink aig_sink = request_sink(sink);
    const unsigned long node = AigManager::aig_node_ref(e);
    // As with a proxy, l can name the root directly if the node is unlabelled. If the equality is
    // the complement of node n, then n is labelled -l. Otherwise the existing literal is linked to
    // l by two clauses.
    if (labels_.find(node) == labels_.end()) {
        aig_sink.preset(node, AigManager::aig_sign(e) ? -l : l);
        encode(e, aig_sink);
        return true;
    }
    encode(e, aig_sink);
    const BvLit r = aig_sink.result;
    sink.clause(-r, l);
    sink.clause(-l, r);
    return true;
}

// The edges of a word may be constants, complemented or shared between positions, so fresh inputs
// are made to give each bit a variable of its own. Encoding the equality labels the inputs it
// reaches, and the unit clause then forces them to match the word. On a false result, out holds
// the labels found so far and l_undef from the failing position on.
bool AigWordClausifier::make_bits(const Term* t, BvLitList& out, ClauseSink& sink) {
    const Word* w = lookup(t);
    if (!w) {
        throw error("make_bits: the term has no word: " + t->to_shallow_str());
    }
    WordPtr inputs = fresh_word(w->size());
    const edge q = (*word_equal(*inputs, *w))[0];
    AigClauseSink aig_sink = request_sink(sink);
    encode(q, aig_sink);
    emit(sink, aig_sink.result);
    out.assign(inputs->size(), l_undef);
    for (std::size_t i = 0; i < inputs->size(); ++i) {
        const unsigned long node = AigManager::aig_node_ref((*inputs)[i]);
        auto found = labels_.find(node);
        if (found == labels_.end()) {
            return false;
        }
        out[i] = found->second;
    }
    return true;
}

bool AigWordClausifier::get_bits(const Term* t, BvLitList& out) const {
    // Only opaque terms answer here; a term with a hook is refused even when its word is cached
    // and labelled.
    if (has_hook(term_manager_->get_tag(t->get_symbol()))) {
        return false;
    }
    const Word* w = lookup(t);
    if (!w) {
        return false;
    }
    out.assign(w->size(), l_undef);
    for (std::size_t i = 0; i < w->size(); ++i) {
        const edge e = (*w)[i];
        // Constants first: they are never inputs, whatever label their node
        // might hold.
        if (e == aig_.aig_true()) {
            out[i] = l_true;
        } else if (e == aig_.aig_false()) {
            out[i] = l_false;
        } else {
            // Labels belong to nodes, so the edge's sign is applied: label 5 under a complemented
            // edge gives -5. A node not encoded yet leaves l_undef, and the result is still true.
            auto found = labels_.find(AigManager::aig_node_ref(e));
            if (found != labels_.end()) {
                out[i] = AigManager::aig_sign(e) ? -found->second : found->second;
            }
        }
    }
    return true;
}

void AigWordClausifier::push_backtrack_point() {
    frames_.emplace_back();
}

// Does nothing when no point is open. Otherwise the nodes labelled since the matching push lose
// their literals, and the next request that reaches them encodes them anew; labels from outer
// points remain.
void AigWordClausifier::pop_backtrack_point() {
    if (frames_.empty()) {
        return;
    }
    Frame popped = std::move(frames_.back());
    frames_.pop_back();
    for (unsigned long node : popped.labelled) {
        labels_.erase(node);
    }
    // Handed over again; get_new_fp_terms drops those without a word.
    for (const Term* t : popped.shared) {
        record_fp_term(t);
    }
}

void AigWordClausifier::record_fp_term(const Term* t) {
    frame_.record_fp_term(t);
}

// ---- Helpers ----------------------------------------------------------------------

void AigWordClausifier::trace(const char* label, const Term* t) {
    if (log_on(3)) {
        log(3) << label << t << endlog;
    }
}

const AigWordClausifier::Word& AigWordClausifier::child_word(const Term* t, std::uint64_t i) const {
    return *lookup(t->get_child(i));
}

// Returns 0 for a term that is not a bit vector, so a zero width can mean a wrong sort.
unsigned long AigWordClausifier::bv_width(const Term* t) const {
    unsigned long width = 0;
    if (!term_manager_->is_bv_type(t->get_symbol()->get_output_type(), &width)) {
        return 0;
    }
    return width;
}

AigWordClausifier::WordPtr AigWordClausifier::fresh_word(std::size_t n) {
    WordPtr w = new_word(n);
    for (edge& e : *w) {
        e = fresh_input();
    }
    return w;
}

AigWordClausifier::WordPtr AigWordClausifier::constant_edges(const QNumber& value,
                                                             std::size_t width) {
    // Bit i of the value becomes edge i: value 5 at width 4 gives true, false, true, false.
    WordPtr w = new_word(width);
    for (std::size_t i = 0; i < width; ++i) {
        (*w)[i] = BVNumber::test_bit(value, i) ? aig_.aig_true() : aig_.aig_false();
    }
    return w;
}

// ---- Terminal handlers -----------------------------------------------------------

void AigWordClausifier::word_constant(const Term* t) {
    trace("word_constant ", t);
    QNumber value;
    unsigned long width = 0;
    constant_word(*term_manager_, t, value, width);
    WordPtr w = constant_edges(value, width);
    if (log_on(3)) {
        log(3) << "Constant " << t << ": " << outedges{*w} << endlog;
    }
    add_to_cache(t, std::move(w));
}

void AigWordClausifier::generic_variable(const Term* t) {
    trace("generic variable ", t);
    if (term_manager_->is_bv_type(t->get_symbol()->get_output_type(), nullptr)) {
        word_variable(t);
    } else {
        // Any other sort that arrives here is treated as a Boolean and gets a single input.
        add_to_cache(t, fresh_word(1));
    }
}

void AigWordClausifier::word_variable(const Term* t) {
    trace("word_variable ", t);
    add_to_cache(t, fresh_word(bv_width(t)));
}

void AigWordClausifier::fp_variable(const Term* t) {
    trace("fp_variable ", t);
    unsigned long e = 0;
    unsigned long m = 0;
    term_manager_->is_fp_type(t->get_symbol()->get_output_type(), &e, &m);
    record_fp_term(t);
    // One input more than the two widths of the type together: widths 8 and 23 give 32 inputs.
    add_to_cache(t, fresh_word(e + m + 1));
}

void AigWordClausifier::fp_rounding_variable(const Term* t) {
    trace("fp_rounding_variable ", t);
    IEEEFloat::rounding_mode mode = IEEEFloat::RNE;
    const bool constant = rounding_constant(*term_manager_, t, mode);
    // A constant mode has fixed edges and no inputs to share, so it is not recorded.
    if (!constant) {
        // Shared with floating point like a float.
        record_fp_term(t);
    }
    WordPtr w = constant ? new_AigList(fp_rounding(mode)) : fresh_word(2);
    add_to_cache(t, std::move(w));
}

// Spells the code in binary, lowest bit first: code 1 gives true, false; code 2 gives false, true;
// code 3 gives both true.
AigWordClausifier::Word AigWordClausifier::fp_rounding(IEEEFloat::rounding_mode mode) const {
    const int code = static_cast<int>(mode);
    return {(code == 1 || code == 3) ? aig_.aig_true() : aig_.aig_false(),
            (code == 2 || code == 3) ? aig_.aig_true() : aig_.aig_false()};
}

} // namespace bv
} // namespace zent
