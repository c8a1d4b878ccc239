// SPDX-License-Identifier: GPL-3.0-or-later
#include "pattern_literals.h"

#include <algorithm>
#include <optional>

namespace vok {

namespace {

bool IsAsciiAlnum(char C) {
    return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

// Escapes of a letter that stand for one item and read nothing after them: classes (\d, \w ...),
// assertions (\b, \A ...) and single characters (\t, \n ...). Any other escaped letter or digit
// may read what follows it (\x41, \p{L}, \g{1}, \Q...\E, \1), so the pattern is not read further.
bool IsPlainEscape(char C) {
    return std::string_view("dDwWsShHvVRNXCbBAzZGKntrfea").find(C) != std::string_view::npos;
}

// One item of the pattern as far as literals go: a byte that matches only itself (and its other
// case), or anything else.
struct TAtom {
    bool IsLiteral = false;
    char Byte = 0;
};

// How often a quantified item must occur.
enum class TRepeat { Once, Optional, AtLeastOnce };

class TLiteralReader {
public:
    explicit TLiteralReader(std::string_view Pattern) : Pattern_(Pattern) {}

    // The literals, or nullopt when the pattern holds something not understood here.
    std::optional<std::vector<std::string>> Read() {
        while (Pos_ < Pattern_.size()) {
            const std::optional<TAtom> Atom = NextAtom();
            if (!Atom)
                return std::nullopt;
            const std::optional<TRepeat> Repeat = NextQuantifier();
            if (!Repeat)
                return std::nullopt;
            if (!Atom->IsLiteral || *Repeat == TRepeat::Optional) {
                Flush();
            } else {
                Run_ += Atom->Byte;
                if (*Repeat == TRepeat::AtLeastOnce)
                    Flush(); // what follows comes after a repeat of unknown length
            }
        }
        Flush();
        std::stable_sort(
            Found_.begin(), Found_.end(),
            [](const std::string& A, const std::string& B) { return A.size() > B.size(); });
        return std::move(Found_);
    }

private:
    char At(std::size_t Index) const { return Index < Pattern_.size() ? Pattern_[Index] : '\0'; }

    std::optional<TAtom> NextAtom() {
        const char C = Pattern_[Pos_];
        switch (C) {
        case '|':
            return std::nullopt; // at the top level: any branch could be the one that matches
        case ')':
            return std::nullopt; // unbalanced: not a pattern that compiled
        case '(':
            if (!SkipGroup())
                return std::nullopt;
            return TAtom{};
        case '[':
            if (!SkipClass())
                return std::nullopt;
            return TAtom{};
        case '\\': {
            if (Pos_ + 1 >= Pattern_.size())
                return std::nullopt;
            const char Escaped = Pattern_[Pos_ + 1];
            Pos_ += 2;
            if (!IsAsciiAlnum(Escaped))
                return TAtom{true, Escaped};
            if (!IsPlainEscape(Escaped))
                return std::nullopt;
            return TAtom{};
        }
        case '.':
        case '^':
        case '$':
            ++Pos_;
            return TAtom{};
        case '?':
        case '*':
        case '+':
            return std::nullopt; // a quantifier with nothing to repeat: not a compiled pattern
        case '{':
            // A brace that is not a quantifier is a literal brace; read as "not a literal" it
            // only loses a byte of a run.
            if (QuantifierBraceEnd(Pos_))
                return std::nullopt;
            ++Pos_;
            return TAtom{};
        default:
            ++Pos_;
            return TAtom{true, C};
        }
    }

    // The end (one past '}') of a brace quantifier starting at Open: digits, commas and blanks
    // between braces, as any PCRE2 version may read them; 0 when it is not one.
    std::size_t QuantifierBraceEnd(std::size_t Open) const {
        if (At(Open) != '{')
            return 0;
        std::size_t I = Open + 1;
        bool AnyDigit = false;
        while (I < Pattern_.size() &&
               (IsDigit(Pattern_[I]) || Pattern_[I] == ',' || Pattern_[I] == ' ')) {
            AnyDigit = AnyDigit || IsDigit(Pattern_[I]);
            ++I;
        }
        return AnyDigit && At(I) == '}' ? I + 1 : 0;
    }

    // The quantifier at Pos_, if any, passed over with its lazy or possessive mark.
    std::optional<TRepeat> NextQuantifier() {
        TRepeat Repeat = TRepeat::Once;
        const char C = At(Pos_);
        if (C == '?' || C == '*') {
            Repeat = TRepeat::Optional;
            ++Pos_;
        } else if (C == '+') {
            Repeat = TRepeat::AtLeastOnce;
            ++Pos_;
        } else if (const std::size_t End = QuantifierBraceEnd(Pos_); End != 0) {
            // {n}, {n,}, {n,m}: required when n is at least 1; {,m} (and blanks) optional.
            std::size_t I = Pos_ + 1;
            while (Pattern_[I] == ' ')
                ++I;
            bool Required = false;
            for (; IsDigit(Pattern_[I]); ++I)
                Required = Required || Pattern_[I] != '0';
            Repeat = Required ? TRepeat::AtLeastOnce : TRepeat::Optional;
            Pos_ = End;
        } else {
            return Repeat;
        }
        if (At(Pos_) == '?' || At(Pos_) == '+')
            ++Pos_;
        // A second quantifier in a row does not compile.
        const char Next = At(Pos_);
        if (Next == '?' || Next == '*' || Next == '+' || QuantifierBraceEnd(Pos_) != 0)
            return std::nullopt;
        return Repeat;
    }

    // Passes over a group and everything in it. Groups that set options or hold verbs are not
    // read: "(?x)" changes what the rest of the pattern means, "(*ACCEPT)" what is required.
    bool SkipGroup() {
        if (At(Pos_ + 1) == '*' || (At(Pos_ + 1) == '?' && At(Pos_ + 2) != ':'))
            return false;
        int Depth = 0;
        while (Pos_ < Pattern_.size()) {
            const char C = Pattern_[Pos_];
            if (C == '\\') {
                if (At(Pos_ + 1) == 'Q')
                    return false;
                Pos_ += 2;
            } else if (C == '[') {
                if (!SkipClass())
                    return false;
            } else if (C == '(') {
                if (At(Pos_ + 1) == '*')
                    return false;
                ++Depth;
                ++Pos_;
            } else if (C == ')') {
                ++Pos_;
                if (--Depth == 0)
                    return true;
            } else {
                ++Pos_;
            }
        }
        return false;
    }

    // Passes over a character class: "[]a]" and "[^]a]" hold a ']', "[[:alpha:]]" a named class.
    bool SkipClass() {
        std::size_t I = Pos_ + 1;
        if (At(I) == '^')
            ++I;
        if (At(I) == ']')
            ++I;
        while (I < Pattern_.size()) {
            const char C = Pattern_[I];
            if (C == '\\') {
                if (At(I + 1) == 'Q')
                    return false;
                I += 2;
            } else if (C == '[' && At(I + 1) == ':') {
                // A named class must close with ":]" before any other bracket or escape;
                // otherwise PCRE2 reads the '[' as a member, which is not worth following here.
                std::size_t J = I + 2;
                while (J < Pattern_.size() && Pattern_[J] != ']' && Pattern_[J] != '[' &&
                       Pattern_[J] != '\\')
                    ++J;
                if (At(J) != ']' || J < I + 3 || Pattern_[J - 1] != ':')
                    return false;
                I = J + 1;
            } else if (C == ']') {
                Pos_ = I + 1;
                return true;
            } else {
                ++I;
            }
        }
        return false;
    }

    void Flush() {
        if (!Run_.empty())
            Found_.push_back(std::move(Run_));
        Run_.clear();
    }

    std::string_view Pattern_;
    std::size_t Pos_ = 0;
    std::string Run_;
    std::vector<std::string> Found_;
};

} // namespace

std::vector<std::string> RequiredLiterals(std::string_view Pattern) {
    std::optional<std::vector<std::string>> Found = TLiteralReader(Pattern).Read();
    return Found ? std::move(*Found) : std::vector<std::string>{};
}

} // namespace vok
