// SPDX-License-Identifier: GPL-3.0-or-later
#include "pattern_matcher.h"

#include "pattern_literals.h"

#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace vok {

namespace {

// The work one record may cost. PCRE2 counts steps of its matcher; compiled to machine code one
// step takes a few nanoseconds, in the interpreter some tens. A description of a hundred bytes
// gets about a million steps, a few milliseconds; longer texts get more, up to the ceiling.
constexpr std::uint32_t MatchLimitBase = 1'000'000;
constexpr std::uint32_t MatchLimitPerByte = 1'000;
constexpr std::uint32_t MatchLimitCeiling = 100'000'000;
// The interpreter's backtracking memory, in KiB, and the machine code's stack, in bytes.
constexpr std::uint32_t HeapLimitKiB = 32 * 1024;
constexpr std::size_t JitStackStart = 32 * 1024;
constexpr std::size_t JitStackMax = 4 * 1024 * 1024;

struct TCodeFree {
    void operator()(pcre2_code* Code) const noexcept { pcre2_code_free(Code); }
};
struct TMatchDataFree {
    void operator()(pcre2_match_data* Data) const noexcept { pcre2_match_data_free(Data); }
};
struct TMatchContextFree {
    void operator()(pcre2_match_context* Context) const noexcept {
        pcre2_match_context_free(Context);
    }
};
struct TJitStackFree {
    void operator()(pcre2_jit_stack* Stack) const noexcept { pcre2_jit_stack_free(Stack); }
};

std::string ErrorMessage(int Code) {
    PCRE2_UCHAR Buffer[256];
    const int Length = pcre2_get_error_message(Code, Buffer, sizeof Buffer);
    if (Length < 0)
        return "error " + std::to_string(Code);
    return std::string(reinterpret_cast<const char*>(Buffer), static_cast<std::size_t>(Length));
}

std::uint32_t MatchLimitFor(std::size_t Length) {
    const std::uint64_t Limit =
        MatchLimitBase + std::min<std::uint64_t>(Length, MatchLimitCeiling) * MatchLimitPerByte;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(Limit, MatchLimitCeiling));
}

// The start-of-pattern items that choose how the library runs a pattern rather than what it
// matches. Each takes away something the per-record work budget counts on (machine code, the
// search for a first character, the implicit anchor of a leading ".*", automatic possessive
// repeats), so that a pattern that runs in time proportional to a description need no longer;
// and machine code that a pattern has turned off cannot be run at all.
constexpr std::string_view EngineItems[] = {"NO_JIT", "NO_START_OPT", "NO_DOTSTAR_ANCHOR",
                                            "NO_AUTO_POSSESS"};

// The first of EngineItems among the items "(*...)" that Pattern starts with, as a compile error.
std::optional<TPatternError> EngineItemAtStart(std::string_view Pattern) {
    std::size_t At = 0;
    while (Pattern.substr(At, 2) == "(*") {
        const std::size_t Close = Pattern.find(')', At);
        if (Close == std::string_view::npos)
            break;
        const std::string_view Name = Pattern.substr(At + 2, Close - At - 2);
        for (const std::string_view Item : EngineItems) {
            if (Name == Item)
                return TPatternError{Close + 1,
                                     "(*" + std::string(Name) + ") is disabled by the application"};
        }
        At = Close + 1;
    }
    return std::nullopt;
}

} // namespace

struct TPatternMatcher::TImpl {
    std::string Pattern;
    bool CaseSensitive = false;
    bool Jit = false;
    std::vector<std::string> Literals;
    std::unique_ptr<pcre2_code, TCodeFree> Code;
};

struct TPatternScratch::TState {
    std::unique_ptr<pcre2_match_data, TMatchDataFree> Data;
    std::unique_ptr<pcre2_match_context, TMatchContextFree> Context;
    std::unique_ptr<pcre2_jit_stack, TJitStackFree> Stack;
};

std::optional<TPatternMatcher> TPatternMatcher::Compile(std::string_view Pattern,
                                                        bool CaseSensitive, TPatternError& Error) {
    // Bytes, not UTF-8 characters, and no way for the pattern to turn UTF-8 or Unicode
    // properties on: invalid UTF-8 in a description must not stop a search, and letters beyond
    // ASCII keep their case.
    std::uint32_t Options = PCRE2_NEVER_UTF | PCRE2_NEVER_UCP;
    if (!CaseSensitive)
        Options |= PCRE2_CASELESS;
    int ErrorCode = 0;
    PCRE2_SIZE ErrorOffset = 0;
    std::unique_ptr<pcre2_code, TCodeFree> Code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Pattern.data()), Pattern.size(), Options,
                      &ErrorCode, &ErrorOffset, nullptr));
    if (!Code) {
        if (ErrorCode == PCRE2_ERROR_NOMEMORY)
            throw std::bad_alloc();
        Error.Offset = std::min<std::size_t>(ErrorOffset, Pattern.size());
        Error.Reason = ErrorMessage(ErrorCode);
        return std::nullopt;
    }
    if (std::optional<TPatternError> Refused = EngineItemAtStart(Pattern)) {
        Error = std::move(*Refused);
        return std::nullopt;
    }
    auto Impl = std::make_unique<TImpl>();
    Impl->Pattern = std::string(Pattern);
    Impl->CaseSensitive = CaseSensitive;
    // Without machine code (a platform PCRE2 cannot compile for, or no memory for it) the
    // interpreter gives the same answers, slower.
    Impl->Jit = pcre2_jit_compile(Code.get(), PCRE2_JIT_COMPLETE) == 0;
    Impl->Literals = RequiredLiterals(Pattern);
    Impl->Code = std::move(Code);
    return TPatternMatcher(std::move(Impl));
}

TPatternMatcher::TPatternMatcher(std::unique_ptr<TImpl> Impl) : Impl_(std::move(Impl)) {}
TPatternMatcher::TPatternMatcher(TPatternMatcher&&) noexcept = default;
TPatternMatcher& TPatternMatcher::operator=(TPatternMatcher&&) noexcept = default;
TPatternMatcher::~TPatternMatcher() = default;

const std::string& TPatternMatcher::Pattern() const noexcept {
    return Impl_->Pattern;
}

bool TPatternMatcher::CaseSensitive() const noexcept {
    return Impl_->CaseSensitive;
}

const std::vector<std::string>& TPatternMatcher::Literals() const noexcept {
    return Impl_->Literals;
}

bool TPatternMatcher::Compiled() const noexcept {
    return Impl_->Jit;
}

TMatchOutcome TPatternMatcher::Match(std::string_view Text, TPatternScratch& Scratch) const {
    TPatternScratch::TState& State = *Scratch.State_;
    pcre2_set_match_limit(State.Context.get(), MatchLimitFor(Text.size()));
    const auto* Subject = reinterpret_cast<PCRE2_SPTR>(Text.data());
    const int Result = Impl_->Jit ? pcre2_jit_match(Impl_->Code.get(), Subject, Text.size(), 0, 0,
                                                    State.Data.get(), State.Context.get())
                                  : pcre2_match(Impl_->Code.get(), Subject, Text.size(), 0, 0,
                                                State.Data.get(), State.Context.get());
    if (Result >= 0)
        return TMatchOutcome::Match;
    switch (Result) {
    case PCRE2_ERROR_NOMATCH:
        return TMatchOutcome::NoMatch;
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_JIT_STACKLIMIT:
        return TMatchOutcome::TooComplex;
    case PCRE2_ERROR_NOMEMORY:
        throw std::bad_alloc();
    default:
        throw std::runtime_error("Pattern matching failed: " + ErrorMessage(Result));
    }
}

TPatternScratch::TPatternScratch(const TPatternMatcher& Matcher)
    : State_(std::make_unique<TState>()) {
    State_->Data.reset(pcre2_match_data_create(1, nullptr));
    State_->Context.reset(pcre2_match_context_create(nullptr));
    if (!State_->Data || !State_->Context)
        throw std::bad_alloc();
    pcre2_set_heap_limit(State_->Context.get(), HeapLimitKiB);
    if (Matcher.Compiled()) {
        State_->Stack.reset(pcre2_jit_stack_create(JitStackStart, JitStackMax, nullptr));
        if (!State_->Stack)
            throw std::bad_alloc();
        pcre2_jit_stack_assign(State_->Context.get(), nullptr, State_->Stack.get());
    }
}

TPatternScratch::~TPatternScratch() = default;

} // namespace vok
