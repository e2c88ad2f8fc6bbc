#include "src/bip_type_system/symbol.h"

#include <cassert>
#include <memory>

#include "src/bip_type_system/name_table.h"

namespace tarnwick {

class Symbol::SymbolMap {
public:
    const Symbol* intern(const std::string& text) {
        if (const std::unique_ptr<Symbol>* found = symbols_.find(text)) {
            const Symbol* symbol = found->get();
            if (symbol->name() != text) {
                assert(false && "Symbols clash.");
            }
            return symbol;
        }
        std::unique_ptr<Symbol> symbol(new Symbol(text, fresh_id_++));
        return symbols_.insert(text, std::move(symbol)).get();
    }

private:
    NameTable<std::unique_ptr<Symbol>> symbols_;
};

std::uint64_t Symbol::fresh_id_ = 0;

// Built on first use, so that symbols may be requested during static
// initialisation; destroyed at process exit with every symbol.
Symbol::SymbolMap& Symbol::symbol_map() {
    static SymbolMap map;
    return map;
}

const Symbol* Symbol::symbol(const std::string& text) {
    return symbol_map().intern(text);
}

} // namespace tarnwick
