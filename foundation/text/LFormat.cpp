/*
 * Formats printf-style text from a list of typed arguments into a growing string or a fixed
 * buffer. The entry points wrap their target in a Sink and run Core, which copies literal text and
 * rebuilds each numeric directive for snprintf. Each argument converts itself to the type its
 * directive asks for, so a directive that does not match its argument still gets a defined value.
 * The format and the text arguments may lie inside the target string; that case is found first and
 * written through a twin.
 */
#include "foundation/text/LFormat.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <new>

namespace {

constexpr std::uint64_t kGrowthLimit = 0x20000000;  // capacity beyond which output stops
constexpr std::size_t kScratchSize = 272;            // one numeric conversion
// Further characters are read but not kept. A rebuilt directive needs at most '%', 257 characters,
// "ll", the conversion and the terminator, 262 bytes in all, which fits the array of 265 in Core.
constexpr std::size_t kMaxDirectiveRun = 257;             // kept characters of one conversion directive

// Output sink over either back end.
class Sink {
public:
    explicit Sink(LStringLongTemplate<char>* string) : string_(string) {}
    explicit Sink(LBoundedBuffer* bounded) : bounded_(bounded) {}

    void Put(char c) {
        if (string_) {
            LFormatPutChar(string_, c);
        } else if (bounded_->length < bounded_->capacity) {
            bounded_->data[bounded_->length++] = c;
        } else {
            dropped_ = true;
        }
    }
    // Speaks of bounded targets only; a string that can no longer grow does not set it.
    bool Dropped() const { return dropped_; }
    void Put(const char* text, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) Put(text[i]);
    }
    std::uint64_t Length() const { return string_ ? string_->length : bounded_->length; }

private:
    // Each constructor sets one of these two pointers, and Put chooses its back end by whether
    // string_ is null.
    LStringLongTemplate<char>* string_ = nullptr;
    LBoundedBuffer* bounded_ = nullptr;
    bool dropped_ = false;
};

// Numbers are always written as in the "C" locale, whatever the process uses.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

template <typename... T>
int FormatScratch(char* scratch, const char* directive, T... value) {
    // uselocale changes the calling thread alone, so other threads keep their locale while this
    // one prints. The previous locale must be put back before returning.
    locale_t previous = uselocale(CLocale());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(scratch, kScratchSize, directive, value...);
#pragma GCC diagnostic pop
    uselocale(previous);
    if (n < 0) return 0;
    // snprintf answers the length the whole text would have had, not what it stored: a result of
    // 300 characters is cut to the 271 that are in the scratch.
    return n < static_cast<int>(kScratchSize) ? n : static_cast<int>(kScratchSize) - 1;
}

void PutJsonEscaped(Sink& out, const char* text, std::size_t n) {
    static const char hex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c > 0x1F) {
            if (c == '\\' || c == '"') out.Put('\\');
            out.Put(static_cast<char>(c));
            continue;
        }
        out.Put('\\');
        switch (c) {
            case 0x08: out.Put('b'); break;
            case 0x09: out.Put('t'); break;
            case 0x0A: out.Put('n'); break;
            case 0x0C: out.Put('f'); break;
            case 0x0D: out.Put('r'); break;
            default:
                out.Put("u00", 3);
                out.Put(hex[c >> 4]);
                out.Put(hex[c & 0xF]);
        }
    }
}

// The characters that may stand between '%' and the conversion. The first one outside this set,
// other than '*', is taken as the conversion itself.
bool IsDirectiveChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'l' || c == 'L' || c == 'z' || c == '-' || c == '+' ||
           c == ' ' || c == '#';
}

// Writes the value of a '*' into the conversion directive and answers the new
// run length: a negative width becomes the '-' flag, a negative precision
// drops the precision. Values are kept below the scratch size.
std::size_t PutStarValue(char* run, std::size_t n, std::int64_t value) {
    // A '.' just before the star makes the value a precision; otherwise it is a width.
    bool precision = n > 0 && run[n - 1] == '.';
    constexpr auto kLargest = static_cast<std::int64_t>(kScratchSize);
    if (value < 0) {
        // Leaves out the '.' as well, so "%.*f" with -1 becomes "%f".
        if (precision) return n - 1;
        if (n < kMaxDirectiveRun) run[n++] = '-';
        // The comparison comes before the negation because the smallest 64-bit value has no
        // positive counterpart. A width of -5 becomes "-5", left-aligned in five columns.
        value = value < -kLargest ? kLargest : -value;
    }
    if (value > kLargest) value = kLargest;
    char digits[8];
    int count = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    for (int i = 0; i < count && n < kMaxDirectiveRun; ++i) run[n++] = digits[i];
    return n;
}

// The written length modifier of a conversion directive.
enum class Width { Int, Long, LongLong, Size };

// A 'z' wins over any 'l', and a single 'L' counts as much as two 'l'. The modifiers are found
// wherever they stand in the run.
Width ModifierOf(const char* run, std::size_t n) {
    int longs = 0;
    bool size = false, bigL = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (run[i] == 'l') ++longs;
        if (run[i] == 'z') size = true;
        if (run[i] == 'L') bigL = true;
    }
    if (size) return Width::Size;
    if (longs >= 2 || bigL) return Width::LongLong;
    if (longs == 1) return Width::Long;
    return Width::Int;
}

// '%', the run without its length modifiers, `modifier` and the conversion.
void RebuildDirective(char* directive, const char* run, std::size_t n, const char* modifier, char conversion) {
    // The run "08l" with the modifier "ll" and the conversion 'x' gives "%08llx". The written
    // modifiers must go, since the value passed to snprintf no longer has the type they name.
    std::size_t k = 0;
    directive[k++] = '%';
    for (std::size_t i = 0; i < n; ++i) {
        if (run[i] != 'l' && run[i] != 'L' && run[i] != 'z') directive[k++] = run[i];
    }
    for (; *modifier; ++modifier) directive[k++] = *modifier;
    directive[k++] = conversion;
    directive[k] = 0;
}

// The value narrowed to the C type the conversion names, widened again so one
// snprintf call with "ll" prints exactly what the narrow type would print.
long long NarrowSigned(std::int64_t v, Width w) {
    switch (w) {
        // With a plain %d the value 4294967295 becomes -1, as it does in a 32-bit int.
        case Width::Int: return static_cast<int>(v);
        case Width::Long: return static_cast<long>(v);
        case Width::Size: return static_cast<long long>(static_cast<std::ptrdiff_t>(v));
        case Width::LongLong: break;
    }
    return static_cast<long long>(v);
}

// The unsigned counterpart: a stored -1 prints with %x as ffffffff, because it is cut to an
// unsigned int before it is widened.
unsigned long long NarrowUnsigned(std::int64_t v, Width w) {
    auto u = static_cast<std::uint64_t>(v);
    switch (w) {
        case Width::Int: return static_cast<unsigned int>(u);
        case Width::Long: return static_cast<unsigned long>(u);
        case Width::Size: return static_cast<std::size_t>(u);
        case Width::LongLong: break;
    }
    return static_cast<unsigned long long>(u);
}

// Walks the format once. Each directive is gathered into `run` up to its conversion character,
// which then decides how the next argument is read and written.
void Core(Sink& out, const char* format, LFormatArgs args) {
    std::size_t next = 0;
    // Past the last argument the same default-made one is handed out each time, so a format with
    // too many directives does not read beyond the items.
    auto take = [&]() -> const LFormatArg* {
        static const LFormatArg missing{};
        return next < args.count ? &args.items[next++] : &missing;
    };
    char run[kMaxDirectiveRun + 1];
    char directive[kMaxDirectiveRun + 8];
    char scratch[kScratchSize];

    for (const char* p = format; *p;) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        std::size_t n = 0;
        // Stars take their arguments here, before the conversion takes its own: "%*d" reads the
        // width first and the number second.
        while (IsDirectiveChar(*p) || *p == '*') {
            if (*p == '*') {
                // A width or precision taken from the next argument, as printf does.
                n = PutStarValue(run, n, take()->AsInteger());
            } else if (n < kMaxDirectiveRun) {
                run[n++] = *p;
            }
            ++p;
        }
        char conversion = *p;
        if (!conversion) break;  // a lone '%' at the end: nothing more to read
        ++p;
        run[n] = 0;

        switch (conversion) {
            case 's':
            case 'J': {
                const LFormatArg* arg = take();
                const char* text = arg->Text();
                // A null text writes nothing, but its argument is used up.
                if (!text) break;
                // The text goes out by its own length, so it may hold zero bytes. The width and
                // precision in the run play no part.
                std::size_t length = arg->TextLength();
                if (conversion == 's')
                    out.Put(text, length);
                else
                    PutJsonEscaped(out, text, length);
                break;
            }
            case '%':
                out.Put('%');
                break;
            case 'e': case 'f': case 'g': case 'E': case 'F': case 'G': case 'a': case 'A': {
                const LFormatArg* arg = take();
                // An 'L' counts only right before the conversion. It is stripped with the other
                // modifiers and put back, because snprintf must be told that a long double
                // follows.
                bool longDouble = n > 0 && run[n - 1] == 'L';
                int written;
                if (longDouble) {
                    RebuildDirective(directive, run, n, "L", conversion);
                    written = FormatScratch(scratch, directive, arg->AsLongDouble());
                } else {
                    RebuildDirective(directive, run, n, "", conversion);
                    written = FormatScratch(scratch, directive, arg->AsDouble());
                }
                out.Put(scratch, static_cast<std::size_t>(written));
                break;
            }
            case 'd': case 'i': {
                std::int64_t v = take()->AsInteger();
                RebuildDirective(directive, run, n, "ll", conversion);
                // The modifier is read from the untouched run, since the rebuilt directive says
                // "ll" whatever was written.
                out.Put(scratch, static_cast<std::size_t>(FormatScratch(scratch, directive, NarrowSigned(v, ModifierOf(run, n)))));
                break;
            }
            case 'u': case 'x': case 'X': case 'o': {
                std::int64_t v = take()->AsInteger();
                RebuildDirective(directive, run, n, "ll", conversion);
                out.Put(scratch,
                        static_cast<std::size_t>(FormatScratch(scratch, directive, NarrowUnsigned(v, ModifierOf(run, n)))));
                break;
            }
            case 'c': {
                int v = static_cast<int>(take()->AsInteger());
                RebuildDirective(directive, run, n, "", 'c');
                // The returned count is used and not a terminator, so a character of value 0 is
                // written as one zero byte.
                out.Put(scratch, static_cast<std::size_t>(FormatScratch(scratch, directive, v)));
                break;
            }
            case 'p': {
                auto v = reinterpret_cast<void*>(static_cast<std::uintptr_t>(take()->AsInteger()));
                RebuildDirective(directive, run, n, "", 'p');
                out.Put(scratch, static_cast<std::size_t>(FormatScratch(scratch, directive, v)));
                break;
            }
            default:
                // An unknown conversion (including %n, which would write to
                // memory) takes its argument and is written out literally.
                take();
                // Stars are already replaced by their digits here: "%*y" with 5 comes out as
                // "%5y".
                out.Put('%');
                out.Put(run, n);
                out.Put(conversion);
                break;
        }
    }
}

}  // namespace

// Keeps the length below the capacity on return, so that a caller can always add the terminator,
// which is not written here. The buffer grows as soon as it is full: with a capacity of 260, the
// 260th byte makes it 1040.
bool LFormatPutChar(LStringLongTemplate<char>* string, char c) {
    if (!string->data && !string->Reserve(260)) return false;
    string->data[string->length++] = c;
    if (string->length < string->capacity) return true;
    // The limit is held against the capacity before it is multiplied, so the last growth may end
    // at up to four times the limit.
    if (string->capacity <= kGrowthLimit) {
        std::uint64_t wanted = string->capacity * 4;
        // A failed allocation gives null instead of throwing, and the string then keeps its old
        // buffer and loses only this byte.
        char* fresh = new (std::nothrow) char[wanted];
        if (fresh) {
            std::memcpy(fresh, string->data, string->length);
            delete[] string->data;
            string->data = fresh;
            string->capacity = wanted;
            return true;
        }
    }
    --string->length;  // no room for the terminator: the byte is dropped
    return false;
}

namespace {
// Compares addresses as integers, since ordering pointers into unrelated buffers has no defined
// result. The whole capacity counts, not just the text, because output may overwrite all of it. A
// null pointer lies in no buffer.
bool PointsInto(const char* p, const LStringLongTemplate<char>& string) {
    auto at = reinterpret_cast<std::uintptr_t>(p);
    auto begin = reinterpret_cast<std::uintptr_t>(string.data);
    return string.data && at >= begin && at < begin + string.capacity;
}

// Whether the format or a text argument lies in the string's own buffer,
// which the output overwrites and a growth frees.
bool ReadsFromTarget(const LStringLongTemplate<char>& string, const char* format, LFormatArgs args) {
    if (PointsInto(format, string)) return true;
    for (std::size_t i = 0; i < args.count; ++i) {
        if (PointsInto(args.items[i].Text(), string)) return true;
    }
    return false;
}
}  // namespace

namespace {
// The growable core with its preparation: at least 260 bytes when
// reserveFirst (else only a string without buffer gets them), the text emptied
// when replace, then the walk and the terminator.
std::uint64_t RunGrowable(LStringLongTemplate<char>* string, bool reserveFirst, bool replace, const char* format,
                          LFormatArgs args) {
    // Checked before the string is reserved or emptied, since either step could destroy what the
    // format or an argument points to.
    if (!ReadsFromTarget(*string, format, args)) {
        if (reserveFirst || !string->data) string->Reserve(260);
        if (replace) string->length = 0;
        if (format) {
            Sink out(string);
            Core(out, format, args);
        }
        string->data[string->length] = 0;
        return string->length;
    }
    // Write into a twin of the string (same text and capacity, so the growth
    // steps are the same) and free the old buffer only at the end.
    LStringLongTemplate<char> twin;
    twin.capacity = reserveFirst && string->capacity < 260 ? 260 : string->capacity;
    twin.data = new char[twin.capacity];
    // The string itself stays untouched during the walk, because the format or the arguments are
    // still being read from it.
    twin.length = replace ? 0 : string->length;
    std::memcpy(twin.data, string->data, twin.length);
    Sink out(&twin);
    Core(out, format, args);
    twin.data[twin.length] = 0;
    *string = static_cast<LStringLongTemplate<char>&&>(twin);
    return string->length;
}
}  // namespace

// Adds to the existing text and answers the whole length, not the added part: "cd" after "ab"
// gives 4. A null format leaves the string as it is.
std::uint64_t LVFormatAppend(LStringLongTemplate<char>* string, const char* format, LFormatArgs args) {
    if (!format) return 0;
    return RunGrowable(string, false, false, format, args);
}

// Unlike the append, this asks for 260 bytes even when the string already has a buffer.
void LFormatIntoString(LStringLongTemplate<char>* string, bool replace, const char* format, LFormatArgs args) {
    RunGrowable(string, true, replace, format, args);
}

namespace {
// The bounded core; answers true when every byte fitted.
bool FormatBounded(LBoundedBuffer* target, const char* format, LFormatArgs args) {
    if (!format) return true;
    Sink out(target);
    Core(out, format, args);
    return !out.Dropped();
}
}  // namespace

// Writes after what the buffer already holds, adds no terminator and answers the total length.
std::uint64_t LVFormatBounded(LBoundedBuffer* target, const char* format, LFormatArgs args) {
    if (!format) return 0;
    FormatBounded(target, format, args);
    return target->length;
}

bool LFormatIntoBuffer(char* buffer, std::size_t size, const char* format, LFormatArgs args) {
    if (size == 0) return false;
    // One byte is held back for the terminator: a size of 4 turns "abcdef" into "abc" and the
    // answer into false.
    LBoundedBuffer target{buffer, 0, size - 1};
    bool fitted = FormatBounded(&target, format, args);
    buffer[target.length] = 0;
    return fitted;
}

// LFormatArg members that need the string types.
LFormatArg::LFormatArg(const LStringLongTemplate<char>& text)
    : kind_(Kind::Text), text_(text.c_str()), textLength_(text.length) {}

// Keeps a pointer to the text, so the string must outlive the argument. Its length is not stored
// but measured when it is asked for.
LFormatArg::LFormatArg(const LStringShortTemplate<char>& text)
    : kind_(Kind::Text), text_(text.text), textLength_(kTerminated) {}

std::int64_t LFormatArg::AsInteger() const {
    switch (kind_) {
        case Kind::Signed:
        case Kind::Unsigned:
        case Kind::Pointer: return integer_;
        case Kind::Double:
            // Converting a value outside the 64-bit range is undefined, so the bound lies just
            // under 2^63, about 9.22e18. NaN, infinities and larger values give 0, and 3.9 gives
            // 3.
            return std::isfinite(real_) && std::fabs(real_) < 9.2e18 ? static_cast<std::int64_t>(real_) : 0;
        case Kind::LongDouble:
            return std::isfinite(longReal_) && std::fabs(longReal_) < 9.2e18L ? static_cast<std::int64_t>(longReal_) : 0;
        default: return 0;
    }
}

double LFormatArg::AsDouble() const {
    switch (kind_) {
        case Kind::Double: return real_;
        case Kind::LongDouble: return static_cast<double>(longReal_);
        case Kind::Signed: return static_cast<double>(integer_);
        // Unsigned values share the signed field; without the cast back, the largest one would
        // come out as -1.
        case Kind::Unsigned: return static_cast<double>(static_cast<std::uint64_t>(integer_));
        default: return 0.0;
    }
}

// A long double keeps its full precision, while the other kinds go through double.
long double LFormatArg::AsLongDouble() const {
    if (kind_ == Kind::LongDouble) return longReal_;
    return static_cast<long double>(AsDouble());
}

std::size_t LFormatArg::TextLength() const {
    if (kind_ != Kind::Text || !text_) return 0;
    // A stored length is used as it is, so text with zero bytes inside is not cut short.
    return textLength_ == kTerminated ? std::strlen(text_) : textLength_;
}
