/*
 * Builds terms so that equal ones are the same object, and prints them. make_term fills a
 * candidate, looks it up in terms_ by its symbol and child ids, and either stores it under a new
 * id or discards it for the one found. The children are already unique, so their ids stand for
 * their whole structure and no comparison goes deeper. The bank reads arities through the symbols,
 * which therefore must outlive it.
 */
#include "zentrov/terms/term.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/alloc.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <sstream>

namespace zent {

// Recurses once per level and writes a shared child out at each occurrence, so the text can be far
// longer than the term has nodes.
void Term::write(std::ostream& out) const {
    std::uint64_t arity = get_arity();
    if (arity == 0) {
        out << symbol->get_name();
        return;
    }
    out << "(" << symbol->get_name();
    for (std::uint64_t i = 0; i < arity; ++i) {
        out << " ";
        get_child(i)->write(out);
    }
    out << ")";
}

std::string Term::to_str() const {
    std::ostringstream out;
    write(out);
    return out.str();
}

std::string Term::to_shallow_str() const {
    std::uint64_t arity = get_arity();
    if (arity == 0) {
        return symbol->get_name();
    }
    std::string text = "(";
    text += symbol->get_name();
    for (std::uint64_t i = 0; i < arity; ++i) {
        text += " _";
    }
    text += ")";
    return text;
}

std::ostream& operator<<(std::ostream& out, const Term* t) {
    return out << t->to_shallow_str();
}

std::ostream& operator<<(std::ostream& out, const outshallowterm& t) {
    return out << t.mgr->to_shallow_str_literal(t.term);
}

std::size_t TermBank::Term_hash::operator()(const Term* t) const {
    std::uint64_t h = t->get_symbol()->get_id();
    std::uint64_t arity = t->get_arity();
    for (std::uint64_t i = 0; i < arity; ++i) {
        // Symbol id 3 with children 1, 2 gives 194 and then 12400; with children 2, 1 it gives 193
        // and then 12464, so argument order counts.
        h ^= (h >> 2) + (h << 6) + t->get_child(i)->get_id();
    }
    return h;
}

bool TermBank::Term_eq::operator()(const Term* stored, const Term* candidate) const {
    if (stored->get_symbol() != candidate->get_symbol()) {
        return false;
    }
    // Equal symbols have equal arities, so the loop stays within both terms.
    std::uint64_t arity = stored->get_arity();
    for (std::uint64_t i = 0; i < arity; ++i) {
        if (stored->get_child(i)->get_id() != candidate->get_child(i)->get_id()) {
            return false;
        }
    }
    return true;
}

TermBank::TermBank()
    : pool0_(1024, 1.0f, 0), pool1_(1024, 1.0f, 0), pool2_(1024, 1.0f, 0), pool3_(1024, 1.0f, 0),
      next_id_(1) {}

// Allocates nothing: a bank is also torn down after memory ran out.
TermBank::~TermBank() {
    for (Term* t : terms_) {
        release(t);
    }
    terms_.clear(false);
}

void* TermBank::allocate(std::uint64_t arity) {
    switch (arity) {
    case 0:
        return pool0_.allocate();
    case 1:
        return pool1_.allocate();
    case 2:
        return pool2_.allocate();
    case 3:
        return pool3_.allocate();
    default:
        // Keeps the size computed below from wrapping around to a small block.
        if (arity > (SIZE_MAX - sizeof(Term)) / sizeof(Term*)) {
            throw std::bad_alloc();
        }
        return xmalloc<char>(sizeof(Term) + arity * sizeof(Term*));
    }
}

void TermBank::release(Term* t) {
    // Read before the destructor ends the header's life. The cases below must match those of
    // allocate.
    std::uint64_t arity = t->get_arity();
    t->~Term();
    switch (arity) {
    case 0:
        pool0_.deallocate(t);
        break;
    case 1:
        pool1_.deallocate(t);
        break;
    case 2:
        pool2_.deallocate(t);
        break;
    case 3:
        pool3_.deallocate(t);
        break;
    default:
        std::free(t);
    }
}

const Term* TermBank::make_term(const Symbol* symbol, const Term* const* args) {
    std::uint64_t arity = symbol->get_arity();
    Term* candidate = new (allocate(arity)) Term(0, symbol);
    for (std::uint64_t i = 0; i < arity; ++i) {
        candidate->set_child(i, args[i]);
    }
    std::size_t bucket;
    TermSet::Bucket* node;
    bool added;
    try {
        added = terms_.do_insert(candidate, &bucket, &node);
    } catch (...) {
        release(candidate);
        throw;
    }
    if (!added) {
        release(candidate);
        return node->value;
    }
    // The id enters neither the hash nor the comparison, so setting it after the insertion leaves
    // the term in its place. Children were numbered earlier, so the parent's id is larger, and a
    // discarded duplicate uses up no number.
    candidate->id = next_id_++;
    return candidate;
}

std::size_t TermBank::remove_unseen(const std::vector<bool>& seen) {
    std::uint64_t largest = 0;
    std::vector<Term*> dead;
    for (Term* t : terms_) {
        // Ids beyond the end of seen count as unseen.
        if (t->id < seen.size() && seen[t->id]) {
            largest = std::max(largest, t->id);
        } else {
            dead.push_back(t);
        }
    }
    // Parents before children: a parent is hashed for removal while its
    // children still hold their ids.
    std::sort(dead.begin(), dead.end(), [](const Term* a, const Term* b) { return a->id > b->id; });
    for (Term* t : dead) {
        terms_.erase(t);
        release(t);
    }
    next_id_ = largest + 1;
    return dead.size();
}

} // namespace zent
