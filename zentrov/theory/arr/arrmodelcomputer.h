// Array model values: each array term gets a constant array, or a chain of
// writes over one, built from the equality classes, the registered reads
// and the values that the other theories give to indices and elements.
#ifndef ZENTROV_THEORY_ARR_ARRMODELCOMPUTER_H
#define ZENTROV_THEORY_ARR_ARRMODELCOMPUTER_H

#include "zentrov/dpll/arrmodelcomputer.h"
#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <vector>

namespace zent {

class TermManager;

namespace euf {
class Solver;
}

namespace arr {

class ModelBuilder {
public:
    // Nothing is owned; a null model computer gives no values.
    ModelBuilder(TermManager* mgr, ModelComputer* model_computer, euf::Solver* euf)
        : mgr_(mgr), model_computer_(model_computer), euf_(euf) {}
    ModelBuilder(const ModelBuilder&) = delete;
    ModelBuilder& operator=(const ModelBuilder&) = delete;

    // Registers a read of the array; a read given twice counts twice.
    void add_read(const Term* read, const Term* array);
    // Takes the array classes from the equality solver, then makes a class
    // of its own for every array known only from its reads.
    void build_model();
    // Gives the classes without a constant array the base value of a class
    // joined to them by a write.
    void share_base_values();
    // Gives every group of classes joined by writes that has no constant
    // array, but one, a constant array of its own over a new element.
    void give_fresh_bases();
    // The first constant array of the terms, or the constant array at the
    // bottom of the first write chain that ends in one; null when none.
    const Term* get_base_value(const std::vector<const Term*>& terms) const;
    // The value of an array term after build_model; null for a term of
    // another type, a term without a class, or without a model computer.
    const Term* get_value(const Term* t);
    // Whether the values of a write, of its array, index and element, of a
    // read and its array, and of a constant array and its element, agree with the array axioms;
    // true when some value is missing and nothing can be compared.
    bool holds_write(const Term* write);
    bool holds_read(const Term* read);
    bool holds_const(const Term* constant);

protected:
    const Term* class_value(std::uint64_t k, const Term* t);
    const Term* valued_constant(const Term* constant);
    const Term* fresh_constant_array(const DataType* type, std::uint64_t n);
    bool has_finite_elements(const DataType* type) const;
    // The value of a term of any type; null when there is none.
    const Term* value_of(const Term* t);
    // An array value as its default and its entries, the outermost write
    // of an index first; false when it is not a write chain over a
    // constant array.
    bool entries_of(const Term* value, const Term** default_value,
                    std::vector<std::pair<const Term*, const Term*>>& entries) const;
    const Term* lookup(const Term* value, const Term* index) const;
    bool same_value(const Term* x, const Term* y) const;

    TermManager* mgr_;
    ModelComputer* model_computer_;
    euf::Solver* euf_;
    hsh::HashMap<const Term*, std::uint64_t> class_of_;
    std::vector<std::vector<const Term*>> classes_;
    // One per class, null when the class holds no constant array.
    std::vector<const Term*> base_values_;
    hsh::HashMap<const Term*, std::vector<const Term*>> reads_of_;
    // The value of each class once computed.
    hsh::HashMap<std::uint64_t, const Term*> values_;
};

} // namespace arr
} // namespace zent

#endif
