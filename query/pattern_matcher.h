// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Matching a record's description against a regular expression (PCRE2, compiled to machine code
// where the platform allows).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

// Why a pattern did not compile: the library's reason and the byte offset in the pattern where it
// was found (the pattern's length when it was found at the end).
struct TPatternError {
    std::size_t Offset = 0;
    std::string Reason;
};

enum class TMatchOutcome {
    NoMatch,
    Match,
    // The pattern needed more work on this text than one record may cost (nested repetition
    // such as "(a+)+$" does on a long run of a's): the answer is not known.
    TooComplex,
};

class TPatternScratch;

// A compiled pattern. Bytes are matched as bytes: no UTF-8 decoding, so any byte sequence (invalid
// UTF-8 included) can be searched, and no byte above 127 matches another. Unless CaseSensitive,
// the ASCII letters a-z and A-Z match each other and nothing else changes case, as with the
// keyword. Patterns cannot switch UTF-8 or Unicode properties on ("(*UTF)" does not compile).
// One matcher may be used by several threads at once, each with its own TPatternScratch.
class TPatternMatcher {
public:
    // The compiled pattern, or nullopt with the reason in Error.
    static std::optional<TPatternMatcher> Compile(std::string_view Pattern, bool CaseSensitive,
                                                  TPatternError& Error);

    TPatternMatcher(TPatternMatcher&&) noexcept;
    TPatternMatcher& operator=(TPatternMatcher&&) noexcept;
    ~TPatternMatcher();

    const std::string& Pattern() const noexcept;
    bool CaseSensitive() const noexcept;
    // Byte runs every match holds (see RequiredLiterals), longest first: a search may look for
    // them, with ASCII case folding, before it runs the pattern.
    const std::vector<std::string>& Literals() const noexcept;
    // Whether the pattern runs as machine code (false: the library's interpreter).
    bool Compiled() const noexcept;

    // Whether Pattern matches anywhere in Text. The work is bounded per call: a budget of steps
    // that grows with the text's length up to a fixed ceiling, and bounded memory.
    TMatchOutcome Match(std::string_view Text, TPatternScratch& Scratch) const;

    struct TImpl;

private:
    explicit TPatternMatcher(std::unique_ptr<TImpl> Impl);
    std::unique_ptr<TImpl> Impl_;
};

// What one thread needs to run a matcher: the library's match data, limits and stack.
class TPatternScratch {
public:
    explicit TPatternScratch(const TPatternMatcher& Matcher);
    TPatternScratch(const TPatternScratch&) = delete;
    TPatternScratch& operator=(const TPatternScratch&) = delete;
    ~TPatternScratch();

    struct TState;

private:
    friend class TPatternMatcher;
    std::unique_ptr<TState> State_;
};

} // namespace vok
