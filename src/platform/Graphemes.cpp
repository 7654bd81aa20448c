#include "platform/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>

namespace orvanta {

namespace {

// A character break iterator over the bytes of `utf8`, whose boundaries are byte offsets;
// none when ICU cannot make one.
struct Breaks {
    explicit Breaks(std::string_view utf8) {
        UErrorCode status = U_ZERO_ERROR;
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
        if (U_SUCCESS(status) && iterator) iterator->setText(text, status);
        ok = U_SUCCESS(status) && iterator;
    }
    ~Breaks() { utext_close(text); }
    Breaks(const Breaks&) = delete;
    Breaks& operator=(const Breaks&) = delete;

    std::unique_ptr<icu::BreakIterator> iterator;
    UText* text = nullptr;
    bool ok = false;
};

}  // namespace

std::size_t Graphemes::count(std::string_view utf8) {
    Breaks breaks(utf8);
    if (!breaks.ok) return utf8.size();
    std::size_t seen = 0;
    for (int32_t boundary = breaks.iterator->next(); boundary != icu::BreakIterator::DONE;
         boundary = breaks.iterator->next())
        ++seen;
    return seen;
}

std::string_view Graphemes::first(std::string_view utf8, std::size_t count) {
    if (utf8.size() <= count) return utf8;  // every character takes at least one byte
    Breaks breaks(utf8);
    if (!breaks.ok) return utf8;
    int32_t boundary = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int32_t next = breaks.iterator->next();
        if (next == icu::BreakIterator::DONE) return utf8;
        boundary = next;
    }
    return utf8.substr(0, static_cast<std::size_t>(boundary));
}

std::string_view Graphemes::last(std::string_view utf8, std::size_t count) {
    if (utf8.size() <= count) return utf8;
    Breaks breaks(utf8);
    if (!breaks.ok) return utf8;
    int32_t boundary = breaks.iterator->last();
    for (std::size_t i = 0; i < count && boundary > 0; ++i) boundary = breaks.iterator->previous();
    if (boundary <= 0) return utf8;
    return utf8.substr(static_cast<std::size_t>(boundary));
}

}  // namespace orvanta
