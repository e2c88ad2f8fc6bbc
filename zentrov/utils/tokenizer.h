// Splitting text into tokens at separator characters.
//
// Every separator ends a token, so consecutive separators give empty tokens,
// a separator at either end gives an empty first or last token, and an empty
// text gives one empty token. With a limit n > 0, after n splits the rest of
// the text, separators included, is the last token.
#ifndef ZENTROV_UTILS_TOKENIZER_H
#define ZENTROV_UTILS_TOKENIZER_H

#include <cctype>
#include <string>
#include <utility>

namespace zent {
namespace str {

class TokenizerBase {
public:
    // Position of the current token's start; -1 past the last token.
    class iterator {
    public:
        iterator(TokenizerBase* tokenizer, long pos) : tokenizer_(tokenizer), pos_(pos) {}
        const std::string& operator*() const { return tokenizer_->cur_token(); }
        iterator& operator++() {
            pos_ = tokenizer_->next_pos();
            return *this;
        }
        long pos() const { return pos_; }
        bool operator==(const iterator& other) const { return pos_ == other.pos_; }
        bool operator!=(const iterator& other) const { return pos_ != other.pos_; }

    private:
        TokenizerBase* tokenizer_;
        long pos_;
    };

    static constexpr long npos = -1;

    virtual ~TokenizerBase() = default;
    // Splits off the first token.
    virtual iterator begin() = 0;
    virtual iterator end() = 0;
    // Splits off the next token and returns its start, or npos when none
    // was left.
    virtual long next_pos() = 0;
    virtual const std::string& cur_token() const = 0;
};

struct Tokenizer {
    // Separators: what isspace reports in the default locale.
    struct IsSpace {
        bool operator()(char c) const { return std::isspace(static_cast<unsigned char>(c)) != 0; }
    };

    // Separators: the characters of a given set.
    struct IsDelim {
        explicit IsDelim(std::string delims) : delims(std::move(delims)) {}
        bool operator()(char c) const { return delims.find(c) != std::string::npos; }
        std::string delims;
    };

    template <class IsSeparator> class TokenizerImpl : public TokenizerBase {
    public:
        // The text is not copied and must outlive the tokenizer.
        TokenizerImpl(const std::string& text, IsSeparator is_separator, unsigned limit = 0)
            : text_(&text), is_separator_(std::move(is_separator)), limit_(limit), splits_(0),
              next_(0) {}

        iterator begin() override {
            step();
            return iterator(this, 0);
        }
        iterator end() override { return iterator(this, npos); }
        long next_pos() override {
            if (next_ == npos)
                return npos;
            const long start = next_;
            step();
            return start;
        }
        const std::string& cur_token() const override { return token_; }

    private:
        void step() {
            const std::string& text = *text_;
            const std::size_t from = static_cast<std::size_t>(next_);
            if (limit_ == 0 || splits_ < limit_) {
                for (std::size_t i = from; i < text.size(); ++i) {
                    if (is_separator_(text[i])) {
                        token_.assign(text, from, i - from);
                        next_ = static_cast<long>(i + 1);
                        ++splits_;
                        return;
                    }
                }
            }
            token_.assign(text, from, std::string::npos);
            next_ = npos;
        }

        const std::string* text_;
        IsSeparator is_separator_;
        unsigned limit_;
        unsigned splits_;
        std::string token_;
        long next_;
    };
};

} // namespace str
} // namespace zent

#endif
