// Array symbols and terms: read, write and constant arrays.
#include "zentrov/terms/termmanager.h"

namespace zent {

namespace {

// The index and element types of a's array type; anything else is refused.
void array_type_of(const TermManager& tm, const Term* a, const DataType** index,
                   const DataType** element) {
    // is_array_type both tests the type and fills the two outputs, so a caller may read them as
    // soon as this returns without throwing.
    if (!tm.is_array_type(a->get_symbol()->get_output_type(), index, element)) {
        throw TermManager::error("type error. term " + a->to_shallow_str() + " is not an array");
    }
}

} // namespace

// Shared by the three array symbol makers, each of which passes its own cache. Cache and tag have
// to match: the key holds only the index and element types, so one cache for two tags would hand
// back a read symbol where a write symbol was asked for.
const Symbol* TermManager::make_array_symbol(const char* stem, SymbolTag::tag tag,
                                             ArrayCache& cache, const DataType* index,
                                             const DataType* element) {
    ArrIndex key{index, element};
    auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    const DataType* array = get_array_type(index, element);
    const DataType* type;
    switch (tag) {
    case SymbolTag::ARRAY_READ:
        type = make_function_type_of({array, index}, element);
        break;
    case SymbolTag::ARRAY_WRITE:
        type = make_function_type_of({array, index, element}, array);
        break;
    default:
        type = make_function_type_of({element}, array);
        break;
    }
    // write_type_name adds to the same text_ buffer, so the buffer is emptied first and the pieces
    // are written strictly in name order: stem, index type, underscore, element type.
    reset_text();
    text_ << stem;
    write_type_name(index);
    text_ << "_";
    write_type_name(element);
    std::string name = text_.str();
    const Symbol* s = add_interpreted_symbol(name.c_str(), type, tag);
    cache[key] = s;
    return s;
}

const Symbol* TermManager::make_array_read_symbol(const DataType* index, const DataType* element) {
    return make_array_symbol("read_", SymbolTag::ARRAY_READ, array_read_, index, element);
}

const Symbol* TermManager::make_array_write_symbol(const DataType* index, const DataType* element) {
    return make_array_symbol("write_", SymbolTag::ARRAY_WRITE, array_write_, index, element);
}

const Symbol* TermManager::make_array_const_symbol(const DataType* index, const DataType* element) {
    return make_array_symbol("const_", SymbolTag::ARRAY_CONST, array_const_, index, element);
}

// The index and the value meet only the type check.
const Term* TermManager::make_array_read(const Term* a, const Term* i) {
    const DataType* index;
    const DataType* element;
    array_type_of(*this, a, &index, &element);
    return make_application("make_array_read", make_array_read_symbol(index, element), {a, i});
}

// Only the array argument decides which symbol is used; i and v play no part in choosing it.
const Term* TermManager::make_array_write(const Term* a, const Term* i, const Term* v) {
    const DataType* index;
    const DataType* element;
    array_type_of(*this, a, &index, &element);
    return make_application("make_array_write", make_array_write_symbol(index, element), {a, i, v});
}

// The whole array type has to be passed in, because v could at best reveal the element type and
// never the index type.
const Term* TermManager::make_array_const(const DataType* array_type, const Term* v) {
    const DataType* index;
    const DataType* element;
    if (!is_array_type(array_type, &index, &element)) {
        throw error("type error. type " + array_type->to_str() + " is not an array");
    }
    return make_application("make_array_const", make_array_const_symbol(index, element), {v});
}

// Read and write symbols work on the array type of their first argument, the
// constant-array symbol on its result.
bool TermManager::is_array_symbol(SymbolTag::tag tag, const Symbol* s, const DataType** index,
                                  const DataType** element) const {
    // An unregistered symbol and one carrying a different tag both give false, and the outputs are
    // then left untouched.
    auto found = tags_.find(s);
    if (found == tags_.end() || found->second != tag) {
        return false;
    }
    // Component 0 of a function type is the application marker, so arguments start at 1 and the
    // result comes last. A constant-array symbol has (application, element, array), three
    // components with the array at 2; a read has (application, array, index, element) with the
    // array at 1.
    const DataType* type = s->get_type();
    const DataType* array = tag == SymbolTag::ARRAY_CONST
                                ? type->get_component(type->get_num_components() - 1)
                                : type->get_component(1);
    // Either output pointer may be null when the caller wants only the yes or no, or only one of
    // the types.
    if (index) {
        *index = array->get_component(1);
    }
    if (element) {
        *element = array->get_component(2);
    }
    return true;
}

bool TermManager::is_array_read(const Symbol* s, const DataType** index,
                                const DataType** element) const {
    return is_array_symbol(SymbolTag::ARRAY_READ, s, index, element);
}

bool TermManager::is_array_write(const Symbol* s, const DataType** index,
                                 const DataType** element) const {
    return is_array_symbol(SymbolTag::ARRAY_WRITE, s, index, element);
}

bool TermManager::is_array_const(const Symbol* s, const DataType** index,
                                 const DataType** element) const {
    return is_array_symbol(SymbolTag::ARRAY_CONST, s, index, element);
}

} // namespace zent
