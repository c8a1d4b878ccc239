// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors_generator.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vok {
namespace {

// xoshiro256**: fast, and the same stream on every platform, unlike std::distributions.
class TRandom {
public:
    // Spreads the seed over four state words with the splitmix64 steps. The counter differs for
    // each word and the mixing is one-to-one, so at most one word can be zero. That matters
    // because xoshiro started from an all-zero state would return zero forever; a Seed of 0
    // therefore works too.
    explicit TRandom(std::uint64_t Seed) {
        for (auto& Word : State_) {
            Seed += 0x9E3779B97F4A7C15ull;
            std::uint64_t Z = Seed;
            Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
            Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
            Word = Z ^ (Z >> 31);
        }
    }
    // The result and T are both taken from the old State_[1], before the xors change it. The order
    // of the xors is part of the algorithm: swapping two of them gives another stream, and the
    // same seed would no longer reproduce the same output.
    std::uint64_t Next() noexcept {
        const std::uint64_t Result = Rotl(State_[1] * 5, 7) * 9;
        const std::uint64_t T = State_[1] << 17;
        State_[2] ^= State_[0];
        State_[3] ^= State_[1];
        State_[1] ^= State_[2];
        State_[0] ^= State_[3];
        State_[2] ^= T;
        State_[3] = Rotl(State_[3], 45);
        return Result;
    }
    // Uniform in [0, Bound).
    std::uint32_t Below(std::uint32_t Bound) noexcept {
        // Scales the upper 32 bits by Bound and keeps the whole part, without a division or a
        // retry loop. With Bound 6 and an upper half of 0x80000000 the result is 3. Exactly one
        // value of the stream is used whatever the bound.
        return static_cast<std::uint32_t>(((Next() >> 32) * Bound) >> 32);
    }
    // Uniform in [0, 1).
    double Unit() noexcept { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
    // K must be 1 to 63, since a shift by 64 bits is undefined; the callers pass 7 and 45.
    static std::uint64_t Rotl(std::uint64_t X, int K) noexcept {
        return (X << K) | (X >> (64 - K));
    }
    std::array<std::uint64_t, 4> State_{};
};

// Vose's alias method: one draw from a fixed discrete distribution in constant time.
class TAliasTable {
public:
    // Needs at least one weight and a positive sum. Weights are scaled so that their mean is 1,
    // then every column is filled to exactly 1 from at most two outcomes. With weights 3 and 1 the
    // scaled values are 1.5 and 0.5: column 1 keeps itself with probability 0.5 and otherwise
    // yields 0, column 0 always yields 0, so 0 comes out three times in four.
    explicit TAliasTable(const std::vector<double>& Weights) {
        const std::size_t N = Weights.size();
        Probability_.resize(N);
        Alias_.resize(N);
        const double Sum = std::accumulate(Weights.begin(), Weights.end(), 0.0);
        std::vector<double> Scaled(N);
        std::vector<std::uint32_t> Small;
        std::vector<std::uint32_t> Large;
        for (std::size_t I = 0; I < N; ++I) {
            Scaled[I] = Weights[I] * static_cast<double>(N) / Sum;
            (Scaled[I] < 1.0 ? Small : Large).push_back(static_cast<std::uint32_t>(I));
        }
        while (!Small.empty() && !Large.empty()) {
            const std::uint32_t S = Small.back();
            Small.pop_back();
            const std::uint32_t L = Large.back();
            Probability_[S] = Scaled[S];
            Alias_[S] = L;
            // The large column gives away the 1 - Scaled[S] that fills up column S. If this leaves
            // it below 1 it becomes a small column itself and has to be filled by another one.
            Scaled[L] = Scaled[L] + Scaled[S] - 1.0;
            if (Scaled[L] < 1.0) {
                Large.pop_back();
                Small.push_back(L);
            }
        }
        for (const std::uint32_t I : Large) {
            Probability_[I] = 1.0;
            Alias_[I] = I;
        }
        // In exact arithmetic no small column would be left over here. Rounding can leave some
        // that are very close to 1, and they are treated as full.
        for (const std::uint32_t I : Small) {
            Probability_[I] = 1.0;
            Alias_[I] = I;
        }
    }
    // Takes two values from the stream on every call, the column first and then the choice between
    // the column and its alias.
    std::uint32_t Draw(TRandom& Random) const noexcept {
        const std::uint32_t Column = Random.Below(static_cast<std::uint32_t>(Probability_.size()));
        return Random.Unit() < Probability_[Column] ? Column : Alias_[Column];
    }

private:
    std::vector<double> Probability_;
    std::vector<std::uint32_t> Alias_;
};

// What the controller writes. "{a}" is an axis number (the source then names that axis), "{s}" an
// EtherCAT slave, "{n}" a small number, "{v}" a measured value, "{t}" a time in milliseconds.
// The first group mentions an axis in the description and the second never does, so a keyword
// search for "axis" can be made to match about half of the records (see AssignTemplates).
struct TTemplate {
    const char* Text;
    const char* Source; // "Axis" is completed with the axis number
};

constexpr std::array AxisTemplates{
    TTemplate{"Axis {a} following error exceeded", "Axis"},
    TTemplate{"Axis {a} position following error exceeded limit: {v} mm", "Axis"},
    TTemplate{"Axis {a} servo overload detected", "Servo"},
    TTemplate{"Axis {a} positive software limit reached", "Axis"},
    TTemplate{"Axis {a} negative hardware limit switch active", "Axis"},
    TTemplate{"Axis {a} amplifier alarm, drive reported fault code {n}", "Servo"},
    TTemplate{"Axis {a} velocity command exceeds maximum, clamped to {v} rpm", "Motion"},
    TTemplate{"Homing of axis {a} not completed: home sensor not found within search distance",
              "Homing"},
    TTemplate{"Axis {a} encoder communication timeout after {t} ms", "Axis"},
    TTemplate{"Axis {a} torque limit reached during interpolated move, segment {n}", "Motion"},
    TTemplate{"Axis {a} servo off while motion command pending", "Motion"},
    TTemplate{"Sync group master axis {a} lost, slave axes stopped with decel {v}", "Motion"},
    TTemplate{"Axis {a} overload: motor current {v} A above continuous rating for {t} ms", "Servo"},
    TTemplate{"Axis {a} is not homed yet", "Axis"},
    TTemplate{"Axis {a} in-position timeout after {t} ms", "Axis"},
    TTemplate{"Axis {a} absolute encoder battery voltage low", "Axis"},
    TTemplate{"Axis {a} drive not ready", "Axis"},
    TTemplate{"Axis {a} following error exceeded during coordinated motion, commanded {v} mm",
              "Motion"},
    TTemplate{
        "Gantry axis {a} out of synchronisation with its partner: deviation {v} mm above limit",
        "Motion"},
};

constexpr std::array OtherTemplates{
    TTemplate{"EtherCAT slave {s} communication timeout", "EtherCAT"},
    TTemplate{"EtherCAT frame lost, working counter mismatch on slave {s}", "EtherCAT"},
    TTemplate{"Emergency stop input active", "Safety"},
    TTemplate{"IO module {s} output overload on channel {n}", "IO"},
    TTemplate{"Digital input X{n} debounce timeout", "IO"},
    TTemplate{"Cycle time overrun: {t} us exceeds configured period", "System"},
    TTemplate{"PLC task {n} watchdog timeout, task suspended", "PLC"},
    TTemplate{"Spindle overload warning, load {v} %", "Spindle"},
    TTemplate{"Safety door opened during operation", "Safety"},
    TTemplate{"Power supply undervoltage detected on DC bus: {v} V", "System"},
    TTemplate{"Motion buffer underflow, trajectory interrupted at block {n}", "Motion"},
    TTemplate{"Parameter checksum mismatch in drive {s}, default values restored", "System"},
    TTemplate{"Interpolation buffer full, command rejected", "Motion"},
    TTemplate{"Network link down on port {n}", "EtherCAT"},
    TTemplate{"Cabinet temperature {v} C above warning limit", "System"},
    TTemplate{"Communication with HMI lost, reconnect attempt {n}", "System"},
    TTemplate{"Invalid command sequence received from host application, command ignored", "Motion"},
    TTemplate{"Brake release failure on drive {s}, check wiring and brake power supply", "Servo"},
    TTemplate{"Memory allocation failure in trajectory planner", "System"},
    TTemplate{"Analog input {n} out of range: {v} V", "IO"},
    TTemplate{"Vacuum pressure low at gripper {n}", "IO"},
    TTemplate{"Lubrication pump overload, motor protection tripped", "IO"},
    TTemplate{"Emergency stop active", "Safety"},
    TTemplate{"Drive {s} is not ready", "Servo"},
    TTemplate{"Light curtain interrupted while the robot cell was in automatic mode, cycle stop",
              "Safety"},
    TTemplate{"EtherCAT slave {s} changed state from OP to SAFEOP, distributed clock not in sync",
              "EtherCAT"},
};

// What some codes add to their description now and then: where it happened, what was tried.
constexpr std::array<const char*, 8> Remarks{
    "",
    "",
    "",
    "",
    " (retry {n})",
    ", program {n} line {t}",
    " - check cable and connector",
    "; see maintenance manual section {n}",
};

// Templates share one index range: the axis phrases come first and the others follow. With 19 axis
// phrases, index 19 is the first of OtherTemplates.
constexpr std::size_t TemplateCount = AxisTemplates.size() + OtherTemplates.size();

// Index must be below TemplateCount; there is no check.
const TTemplate& TemplateAt(std::size_t Index) {
    return Index < AxisTemplates.size() ? AxisTemplates[Index]
                                        : OtherTemplates[Index - AxisTemplates.size()];
}

// The words whose matching records Summarise reports.
constexpr std::array<const char*, 4> CountedKeywords{"axis", "timeout", "overload", "emergency"};

// Folds ASCII letters only, so the outcome does not depend on the locale.
bool ContainsAnyCase(std::string_view Text, std::string_view Word) {
    const auto Lower = [](char C) {
        return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
    };
    return std::search(Text.begin(), Text.end(), Word.begin(), Word.end(),
                       [&](char A, char B) { return Lower(A) == Lower(B); }) != Text.end();
}

// A template cut at its placeholders once, so that a record only copies pieces.
struct TPiece {
    // A view into the string literal of the table, which lives as long as the program, so pieces
    // can be copied freely.
    std::string_view Literal;
    char Field = 0; // 'a', 's', 'n', 'v', 't' after the literal, or 0
};

// The comparison of the source with "Axis" is done once here, so that writing a line needs only a
// flag.
struct TParsedTemplate {
    std::vector<TPiece> Pieces;
    std::string_view Source;
    bool SourceIsAxis = false;
};

// "Axis {a} is not homed yet" becomes the pieces "Axis " with field 'a' and " is not homed yet"
// with field 0. An empty text gives no pieces at all, which is how an empty remark adds nothing to
// a line.
TParsedTemplate ParseTemplate(const TTemplate& Template) {
    TParsedTemplate Parsed;
    std::string_view Rest = Template.Text;
    // Each placeholder is three bytes: '{', the field letter, '}'.
    while (!Rest.empty()) {
        const std::size_t Open = Rest.find('{');
        if (Open == std::string_view::npos) {
            Parsed.Pieces.push_back({Rest, 0});
            break;
        }
        // Relies on a letter and a closing brace following each opening brace. A template with a
        // lone '{' near its end would be read, or cut, past its end.
        Parsed.Pieces.push_back({Rest.substr(0, Open), Rest[Open + 1]});
        Rest.remove_prefix(Open + 3);
    }
    Parsed.Source = Template.Source;
    Parsed.SourceIsAxis = Parsed.Source == "Axis";
    return Parsed;
}

// Everything that stays the same for a code across records. Its position in Codes_ is its
// frequency rank, 0 being the most frequent.
struct TCode {
    // With at most 100000000 codes the longest text is nine characters, in decimal as in
    // hexadecimal, so it fits with its terminator.
    char Text[16] = {};
    std::uint8_t Length = 0;
    bool Hex = false;
    bool Flag4 = false;
    std::uint8_t Remark = 0;
    // An index for TemplateAt, valid for Templates_ and TemplateRecords_ as well.
    std::uint16_t Template = 0;
};

// Like the other Put functions, writes at Out without a bounds check and returns the position
// after the last byte. The caller must provide the room.
char* PutUnsigned(char* Out, std::uint64_t Value) {
    // The largest 64-bit value has 20 digits. They are produced lowest first and copied out in
    // reverse.
    char Digits[20];
    int Count = 0;
    // The body runs once even for zero, so zero is written as "0" and not as nothing.
    do {
        Digits[Count++] = static_cast<char>('0' + Value % 10);
        Value /= 10;
    } while (Value != 0);
    while (Count > 0) {
        *Out++ = Digits[--Count];
    }
    return Out;
}

// Value must be below 100; 7 is written as "07".
char* PutTwo(char* Out, std::uint32_t Value) {
    Out[0] = static_cast<char>('0' + Value / 10);
    Out[1] = static_cast<char>('0' + Value % 10);
    return Out + 2;
}

char* PutText(char* Out, std::string_view Text) {
    std::memcpy(Out, Text.data(), Text.size());
    return Out + Text.size();
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t Y, std::int64_t M, std::int64_t D) {
    // Years are counted from March, so that the leap day is the last day of the year and shifts no
    // other month. January and February belong to the year before.
    Y -= M <= 2 ? 1 : 0;
    const std::int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
    const std::int64_t YearOfEra = Y - Era * 400;
    // The term with 153 gives the days before a month counted from March: 0 for March and 306 for
    // January.
    const std::int64_t DayOfYear = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
    const std::int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
    // 146097 is the number of days in 400 years, and 719468 moves day zero to 1970-01-01. For that
    // date the era is 4, the year of the era 369 and the day of the era 135080; 4 * 146097 +
    // 135080 - 719468 is 0.
    return Era * 146097 + DayOfEra - 719468;
}

void CivilFromDays(std::int64_t Z, std::int64_t& Y, std::int64_t& M, std::int64_t& D) {
    Z += 719468;
    // Division truncates towards zero, so negative values are shifted first to round down to the
    // right era.
    const std::int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const std::int64_t DayOfEra = Z - Era * 146097;
    // The corrections take out the leap days before dividing by 365, so that the last day of a
    // leap year does not spill into the next year.
    const std::int64_t YearOfEra =
        (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
    const std::int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
    // Month counted from March: 0 is March, 10 and 11 are January and February. Those two belong
    // to the next calendar year, hence the 1 added to Y below.
    const std::int64_t MP = (5 * DayOfYear + 2) / 153;
    D = DayOfYear - (153 * MP + 2) / 5 + 1;
    M = MP < 10 ? MP + 3 : MP - 9;
    Y = YearOfEra + Era * 400 + (M <= 2 ? 1 : 0);
}

// The month is checked before it is used as an index into Lengths. Years are kept to 1 to 9999 so
// that they fit the four digits of a timestamp.
bool IsRealDate(std::int32_t Y, std::int32_t M, std::int32_t D) {
    if (Y < 1 || Y > 9999 || M < 1 || M > 12 || D < 1) {
        return false;
    }
    static constexpr std::array<std::int32_t, 12> Lengths{31, 28, 31, 30, 31, 30,
                                                          31, 31, 30, 31, 30, 31};
    // 2000 is a leap year and 1900 is not, so 29 February is accepted only for the first of them.
    const bool Leap = (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
    return D <= Lengths[static_cast<std::size_t>(M - 1)] + (M == 2 && Leap ? 1 : 0);
}

constexpr std::uint64_t MsPerDay = 86'400'000;

// Produces the records of one run. The constructor fixes the codes and their phrases, then Run
// picks a code and a time for each record, writes the line into Buffer_ and passes full buffers to
// the sink. All choices come from the single Random_, so adding, removing or moving a draw changes
// everything generated after it. Run adds to the counters and statistics and is meant to be called
// once per object.
class TGenerator {
public:
    // Keeps references to both arguments, so they must outlive the object. The templates and
    // remarks have to be parsed before MakeCodes, which measures their lengths when it assigns
    // them.
    TGenerator(const TGenOptions& Options, const TGenSink& Sink)
        : Options_(Options), Sink_(Sink), Random_(Options.Seed),
          Alias_(ZipfWeights(Options.Codes, Options.Zipf)) {
        for (std::size_t I = 0; I < TemplateCount; ++I) {
            Templates_.push_back(ParseTemplate(TemplateAt(I)));
        }
        for (const char* Remark : Remarks) {
            Remarks_.push_back(ParseTemplate({Remark, ""}));
        }
        MakeCodes();
        Counts_.assign(Options.Codes, 0);
        TemplateRecords_.assign(TemplateCount, 0);
        const std::int64_t EndDay =
            DaysFromCivil(Options.EndYear, Options.EndMonth, Options.EndDay);
        FirstDay_ = EndDay - Options.Days;
        // The span covers the first and the last day completely, so its last millisecond is
        // 23:59:59.999 of the end day. Days of 0 means one day, or 86399999 ms.
        SpanMs_ = static_cast<std::uint64_t>(Options.Days + 1) * MsPerDay - 1;
        // A line is started only while fewer than BufferSize bytes are in use, so MaxLine spare
        // bytes are enough as long as no line is longer than that.
        Buffer_.resize(BufferSize + MaxLine);
        const std::uint64_t N = Options.Codes;
        // Starts near 0.618 of N, which spreads successive picks widely, and goes up to the next
        // number that shares no factor with N. For 10 codes this is 6 + 1 = 7, which already fits;
        // for one code it is 1.
        CoverStride_ = N * 618 / 1000 + 1;
        while (std::gcd(CoverStride_, N) != 1) {
            ++CoverStride_;
        }
    }

    // Ends at the record limit or at the first line that would exceed the byte limit, whichever
    // comes first when both are set.
    TGenStats Run() {
        std::uint64_t Ms = 0;
        std::uint32_t Code = 0;
        std::uint32_t BurstLeft = 0;
        std::uint32_t Covered = 0;
        for (std::uint64_t Index = 0;; ++Index) {
            if (Options_.Records != 0 && Index >= Options_.Records) {
                break;
            }
            const double Remaining = RemainingRecords(Index);
            // A burst repeats the code of the record that started it, with gaps of 0 to 39 ms.
            if (BurstLeft > 0) {
                --BurstLeft;
                Ms += Random_.Below(40);
            } else {
                Code = NextCode(Remaining, Covered);
                // Normal records share the time left; bursts add almost none.
                const double Left = static_cast<double>(SpanMs_ - std::min(Ms, SpanMs_));
                // Only records outside bursts move the time noticeably, so their gaps are widened
                // by the mean number of records each one brings. With a burst probability of 0.2
                // that factor is 1.7. Recomputing the mean from the time and records left corrects
                // earlier drift.
                const double MeanGap = Left / (Remaining + 1.0) * BurstFactor();
                // Turns a uniform value into an exponentially distributed gap, as for independent
                // events: 0.5 gives 0.69 times the mean. Unit stays below 1, so the logarithm is
                // finite.
                Ms += static_cast<std::uint64_t>(-std::log1p(-Random_.Unit()) * MeanGap);
                if (Random_.Unit() < Options_.BurstProbability) {
                    // One to six further records, 3.5 on average; BurstFactor uses the same figure
                    // and must change with it.
                    BurstLeft = 1 + Random_.Below(6);
                }
            }
            // Gaps can overshoot the end of the span. Late records then share the last
            // millisecond, and times never go backwards.
            Ms = std::min(Ms, SpanMs_);
            char* const Start = Buffer_.data() + Used_;
            char* const End = WriteLine(Start, Index, Ms, Code);
            const auto Length = static_cast<std::size_t>(End - Start);
            // The line is already in the buffer, but Used_ has not moved, so leaving here drops it
            // whole. The output stays within MaxBytes and ends with a complete line; if even the
            // first line is too long, there are no records.
            if (Options_.MaxBytes != 0 && Written_ + Used_ + Length > Options_.MaxBytes) {
                break;
            }
            // Stamp_ points into the buffer, which later lines overwrite after a flush, and
            // WriteLine also moves it for a line that is then dropped. The copy keeps the time of
            // the last accepted record.
            std::memcpy(LastStamp_, Stamp_, TimestampLength);
            if (Stats_.Records == 0) {
                Stats_.FirstTimestamp.assign(LastStamp_, TimestampLength);
            }
            Used_ += Length;
            // The first record sets the minimum outright, as there is no earlier value to compare
            // with.
            Stats_.MinDescription = Stats_.Records == 0
                                        ? LineDescription_
                                        : std::min(Stats_.MinDescription, LineDescription_);
            Stats_.MaxDescription = std::max(Stats_.MaxDescription, LineDescription_);
            ++Stats_.Records;
            ++Counts_[Code];
            ++TemplateRecords_[LineTemplate_];
            if (Used_ >= BufferSize) {
                Flush();
            }
        }
        // Must come before Stats_.Bytes is set, because only Flush adds the buffered bytes to
        // Written_.
        Flush();
        if (Stats_.Records > 0) {
            Stats_.LastTimestamp.assign(LastStamp_, TimestampLength);
        }
        Stats_.Bytes = Written_;
        Summarise();
        return Stats_;
    }

private:
    static constexpr std::size_t BufferSize = std::size_t{1} << 20;
    static constexpr std::size_t MaxLine = 512;
    // Limits only what a remark may add; a phrase is never shortened. Signed, because it is
    // compared with a pointer difference.
    static constexpr std::ptrdiff_t MaxDescription = 90;
    // With an 8-digit index and CR LF the other columns take about 58 bytes.
    static constexpr double TargetDescription = 53;
    static constexpr std::size_t TimestampLength = 23; // "YYYY-MM-DD hh:mm:ss.mmm"

    // The weight of rank K is 1 / (K + 1) to the power of Exponent. An exponent of 1 gives 1, 0.5,
    // 0.33 and so on, and 0 makes all codes equally likely. The weights are not normalised.
    static std::vector<double> ZipfWeights(std::uint32_t Codes, double Exponent) {
        std::vector<double> Weights(Codes);
        for (std::uint32_t K = 0; K < Codes; ++K) {
            Weights[K] = 1.0 / std::pow(static_cast<double>(K) + 1.0, Exponent);
        }
        return Weights;
    }

    // Code values: a few hundred of them look like a real controller's (two thirds recoverable
    // below 1000, the rest above); a hostile list of many codes numbers them densely. About one
    // code in fifty, never a frequent one, is written in hexadecimal.
    void MakeCodes() {
        const std::uint32_t N = Options_.Codes;
        Codes_.resize(N);
        std::vector<std::uint32_t> Values;
        // Drawing again on a repeat ends quickly, since at most 4000 of the 9998 possible values
        // are needed. Once the 999 low values are used up, the high range supplies the rest.
        if (N <= 4000) {
            std::vector<bool> Taken(10000, false);
            while (Values.size() < N) {
                const bool High = Random_.Below(3) == 0;
                // Gives 1001 to 9999 or 1 to 999, so 1000 and 0 never occur and Taken is large
                // enough.
                const std::uint32_t Value =
                    High ? 1001 + Random_.Below(8999) : 1 + Random_.Below(999);
                if (!Taken[Value]) {
                    Taken[Value] = true;
                    Values.push_back(Value);
                }
            }
        } else {
            Values.resize(N);
            std::iota(Values.begin(), Values.end(), 1u);
            // A Fisher-Yates shuffle, so that the value of a code says nothing about its
            // frequency. N is above 4000 here, so N - 1 cannot wrap.
            for (std::uint32_t I = N - 1; I > 0; --I) {
                std::swap(Values[I], Values[Random_.Below(I + 1)]);
            }
        }
        AssignTemplates();
        for (std::uint32_t K = 0; K < N; ++K) {
            TCode& Code = Codes_[K];
            // The first such ranks are 57 and 107; rank 7 is kept out by the lower limit of 20.
            Code.Hex = K >= 20 && K % 50 == 7;
            const int Length =
                std::snprintf(Code.Text, sizeof Code.Text, Code.Hex ? "0x%X" : "%u", Values[K]);
            Code.Length = static_cast<std::uint8_t>(Length);
            // Drawn once per code, so all records of a code agree in this column. About three
            // codes in ten have it set.
            Code.Flag4 = Random_.Below(10) < 3;
        }
    }

    // The frequent codes go to the two groups of phrases in turn so that each group collects
    // about half of the expected records, and to long and short phrases in turn so that the
    // average line stays near 108 bytes whichever phrase the most frequent code happens to get.
    void AssignTemplates() {
        const std::vector<double> Weights = ZipfWeights(Options_.Codes, Options_.Zipf);
        double AxisMass = 0;
        double OtherMass = 0;
        double LengthSum = 0;
        std::vector<std::uint32_t> Candidates;
        for (std::uint32_t K = 0; K < Options_.Codes; ++K) {
            // The lighter group gets the next code, and a tie goes to the axis group. With an
            // exponent of 1 the first code (1.0) goes to the axis group, the next three (0.5,
            // 0.33, 0.25) to the other, and the fifth to the axis group again.
            const bool Axis = AxisMass <= OtherMass;
            const std::size_t First = Axis ? 0 : AxisTemplates.size();
            const std::size_t Last = Axis ? AxisTemplates.size() : TemplateCount;
            // Half of the remarks are empty, so about half of the codes never add anything to
            // their phrase.
            const std::uint32_t Remark = Random_.Below(static_cast<std::uint32_t>(Remarks.size()));
            // Halved because WriteLine tries the remark on only every second record on average.
            const double RemarkLength = ExpectedLength(Remarks_[Remark]) / 2;
            const double Mass = AxisMass + OtherMass;
            // Mass is zero only for the first code; testing it first avoids dividing by zero and
            // makes that code take a long phrase.
            const bool WantLong = Mass == 0 || LengthSum / Mass < TargetDescription;
            Candidates.clear();
            for (std::size_t T = First; T < Last; ++T) {
                const double Length = ExpectedLength(Templates_[T]) + RemarkLength;
                if ((Length >= TargetDescription) == WantLong) {
                    Candidates.push_back(static_cast<std::uint32_t>(T));
                }
            }
            // If the group has no phrase on the wanted side of the target, any phrase of the group
            // will do, so every code gets a template.
            const std::uint32_t Template =
                Candidates.empty()
                    ? static_cast<std::uint32_t>(First) +
                          Random_.Below(static_cast<std::uint32_t>(Last - First))
                    : Candidates[Random_.Below(static_cast<std::uint32_t>(Candidates.size()))];
            Codes_[K].Template = static_cast<std::uint16_t>(Template);
            Codes_[K].Remark = static_cast<std::uint8_t>(Remark);
            LengthSum += Weights[K] * (ExpectedLength(Templates_[Template]) + RemarkLength);
            (Axis ? AxisMass : OtherMass) += Weights[K];
        }
    }

    // The mean length of a filled phrase, from the mean width of each kind of field.
    static double ExpectedLength(const TParsedTemplate& Template) {
        double Length = 0;
        for (const TPiece& Piece : Template.Pieces) {
            Length += static_cast<double>(Piece.Literal.size());
            switch (Piece.Field) {
            case 'a':
                Length += 1.3;
                break;
            case 's':
                // PutField writes 1 to 64 here: 9 values have one digit and 55 have two, which is
                // 119 / 64 or about 1.9.
                Length += 1.9;
                break;
            case 'n':
                Length += 2.2;
                break;
            case 't':
                Length += 2.9;
                break;
            case 'v':
                Length += 5.6;
                break;
            default:
                break;
            }
        }
        return Length;
    }

    // Exact when a number of records is given, even if a byte limit is set as well. Otherwise an
    // estimate from the bytes left and the average line so far, starting at 108 bytes: a limit of
    // 1080000 bytes begins with 10000 records.
    double RemainingRecords(std::uint64_t Index) const {
        if (Options_.Records != 0) {
            return static_cast<double>(Options_.Records - Index);
        }
        const std::uint64_t Done = Written_ + Used_;
        const double Average =
            Index == 0 ? 108.0 : static_cast<double>(Done) / static_cast<double>(Index);
        // Done is capped first, because the unsigned subtraction would otherwise wrap to a huge
        // number.
        return static_cast<double>(Options_.MaxBytes - std::min(Done, Options_.MaxBytes)) / Average;
    }

    // Records that follow a normal record, on average, as part of its burst.
    double BurstFactor() const { return 1.0 + Options_.BurstProbability * 3.5; }

    // Draws by frequency, but mixes in picks that walk through all codes when coverage is asked
    // for. Covered counts these picks only, not codes that the frequency draw has already
    // produced.
    std::uint32_t NextCode(double Remaining, std::uint32_t& Covered) {
        if (Options_.CoverAllCodes && Covered < Options_.Codes) {
            // The codes still to visit divided by the picks expected to be left, as records inside
            // bursts do not pick a code. With 100 codes to go, 1700 records and a factor of 1.7
            // the chance is 0.1. It reaches 1 when picks get scarce, but too few records still
            // leave codes unvisited.
            const double Chance = static_cast<double>(Options_.Codes - Covered) /
                                  std::max(Remaining / BurstFactor(), 1.0);
            if (Random_.Unit() < Chance) {
                // A stride prime to the number of codes walks every code once, in an order
                // unrelated to their frequency.
                const std::uint64_t Pick = (Covered * CoverStride_ + 12345) % Options_.Codes;
                ++Covered;
                return static_cast<std::uint32_t>(Pick);
            }
        }
        return Alias_.Draw(Random_);
    }

    // Writes one tab-separated line and returns its end. It also sets Stamp_, LineTemplate_ and
    // LineDescription_, which Run counts only after accepting the line.
    char* WriteLine(char* Out, std::uint64_t Index, std::uint64_t Ms, std::uint32_t CodeIndex) {
        if (Options_.Controllers) {
            Out = PutText(Out, "WMX3-CTRL");
            Out = PutTwo(Out, 1 + Random_.Below(4));
        } else {
            Out = PutUnsigned(Out, Index + 1);
        }
        *Out++ = '\t';
        Stamp_ = Out;
        Out = PutTimestamp(Out, Ms);
        *Out++ = '\t';

        const TCode& Code = Codes_[CodeIndex];
        char* const CodeStart = Out;
        Out = PutText(Out, {Code.Text, Code.Length});
        // The second draw happens only for hexadecimal codes. Lower case changes the digits A to F
        // in this line only; the stored text, which the statistics report, stays as it is.
        if (Code.Hex && Random_.Below(8) == 0) {
            // Some writers use lower-case hexadecimal for the same code.
            std::transform(CodeStart, Out, CodeStart, [](char C) {
                return C >= 'A' && C <= 'F' ? static_cast<char>(C - 'A' + 'a') : C;
            });
        }
        *Out++ = '\t';
        Out = PutText(Out, Code.Flag4 ? "TRUE\t" : "FALSE\t");
        // Unlike the column before it, this one is drawn anew for each record, and is TRUE in 15
        // of 100.
        Out = PutText(Out, Random_.Below(100) < 15 ? "TRUE\t" : "FALSE\t");

        const TParsedTemplate& Template = Templates_[Code.Template];
        LineTemplate_ = Code.Template;
        // Drawn once per line and used for the source, the phrase and the remark, so they all name
        // the same axis. Numbers run from 0 to 15, and three quarters of them are below 8.
        const std::uint32_t Axis = Random_.Below(8) + (Random_.Below(4) == 0 ? 8 : 0);
        if (Template.SourceIsAxis) {
            Out = PutText(Out, "Axis");
            Out = PutUnsigned(Out, Axis);
        } else {
            Out = PutText(Out, Template.Source);
        }
        *Out++ = '\t';
        char* const Description = Out;
        Out = PutPieces(Out, Template, Axis);
        if (Random_.Below(2) == 0) {
            char* const Before = Out;
            Out = PutPieces(Out, Remarks_[Code.Remark], Axis);
            if (Out - Description > MaxDescription) {
                // Moving the pointer back drops a remark that made the description longer than 90
                // characters; the next bytes overwrite it.
                Out = Before;
            }
        }
        // Measured before the line end is added, so CR LF does not change the description
        // statistics.
        LineDescription_ = static_cast<std::size_t>(Out - Description);
        if (Options_.CrLf) {
            *Out++ = '\r';
        }
        *Out++ = '\n';
        return Out;
    }

    // Serves phrases and remarks alike. A piece without a field adds only its literal, as PutField
    // returns Out unchanged for 0.
    char* PutPieces(char* Out, const TParsedTemplate& Template, std::uint32_t Axis) {
        for (const TPiece& Piece : Template.Pieces) {
            Out = PutText(Out, Piece.Literal);
            Out = PutField(Out, Piece.Field, Axis);
        }
        return Out;
    }

    char* PutField(char* Out, char Field, std::uint32_t Axis) {
        switch (Field) {
        case 'a':
            return PutUnsigned(Out, Axis);
        case 's':
            return PutUnsigned(Out, 1 + Random_.Below(64));
        case 'n':
            // The inner draw picks the range, so small numbers turn up more often than large ones.
            // Fields 't' and 'v' work the same way.
            return PutUnsigned(Out, 1 + Random_.Below(Random_.Below(2) == 0 ? 16 : 255));
        case 't':
            return PutUnsigned(Out, 1 + Random_.Below(Random_.Below(2) == 0 ? 100 : 5000));
        case 'v': {
            Out = PutUnsigned(Out, Random_.Below(Random_.Below(2) == 0 ? 100 : 1000));
            *Out++ = '.';
            // Three decimals are written as two digits and one more, which keeps leading zeros: 7,
            // 4 and 2 give "7.042".
            Out = PutTwo(Out, Random_.Below(100));
            return PutUnsigned(Out, Random_.Below(10));
        }
        default:
            return Out;
        }
    }

    char* PutTimestamp(char* Out, std::uint64_t Ms) {
        const std::int64_t Day = FirstDay_ + static_cast<std::int64_t>(Ms / MsPerDay);
        // Times only go up, so many lines in a row can share a date. The calendar conversion and
        // the slow formatting run only when the day changes.
        if (Day != CachedDay_) {
            CachedDay_ = Day;
            std::int64_t Y = 0;
            std::int64_t M = 0;
            std::int64_t D = 0;
            CivilFromDays(Day, Y, M, D);
            std::snprintf(DayText_, sizeof DayText_, "%04d-%02d-%02d ", static_cast<int>(Y),
                          static_cast<int>(M), static_cast<int>(D));
        }
        // Ten characters of date and the space after them. The years allowed by GenerateErrors
        // keep it at exactly this length.
        Out = PutText(Out, {DayText_, 11});
        auto InDay = static_cast<std::uint32_t>(Ms % MsPerDay);
        const std::uint32_t Milli = InDay % 1000;
        InDay /= 1000;
        Out = PutTwo(Out, InDay / 3600);
        *Out++ = ':';
        Out = PutTwo(Out, InDay / 60 % 60);
        *Out++ = ':';
        Out = PutTwo(Out, InDay % 60);
        *Out++ = '.';
        *Out++ = static_cast<char>('0' + Milli / 100);
        // The hundreds digit is already written, so 45 ms becomes '0' and then "45".
        return PutTwo(Out, Milli % 100);
    }

    // The sink gets a view of the buffer that is good only during the call, since the next lines
    // overwrite it. Written_ grows only after the sink has returned, so a sink that throws leaves
    // it unchanged.
    void Flush() {
        if (Used_ > 0) {
            Sink_(std::string_view(Buffer_.data(), Used_));
            Written_ += Used_;
            Used_ = 0;
        }
    }

    void Summarise() {
        std::vector<std::uint32_t> Order(Options_.Codes);
        std::iota(Order.begin(), Order.end(), 0u);
        const std::size_t Top = std::min<std::size_t>(10, Order.size());
        std::partial_sort(Order.begin(), Order.begin() + static_cast<std::ptrdiff_t>(Top),
                          Order.end(), [&](std::uint32_t A, std::uint32_t B) {
                              // Equal counts are ordered by rank, so the list is the same on every
                              // run. If fewer than ten codes occurred, it is filled up with codes
                              // that have a count of zero.
                              return Counts_[A] > Counts_[B] || (Counts_[A] == Counts_[B] && A < B);
                          });
        for (std::size_t I = 0; I < Top; ++I) {
            const TCode& Code = Codes_[Order[I]];
            Stats_.TopCodes.emplace_back(std::string(Code.Text, Code.Length), Counts_[Order[I]]);
        }
        Stats_.CodesUsed = static_cast<std::uint32_t>(
            std::count_if(Counts_.begin(), Counts_.end(), [](std::uint64_t C) { return C > 0; }));
        // Counts whole templates instead of searching each record. This gives the exact number for
        // descriptions because no remark contains one of these words; a new remark that does would
        // make the figures too low. A record can count for several words.
        for (const char* Word : CountedKeywords) {
            std::uint64_t Records = 0;
            for (std::size_t I = 0; I < TemplateCount; ++I) {
                if (ContainsAnyCase(TemplateAt(I).Text, Word)) {
                    Records += TemplateRecords_[I];
                }
            }
            Stats_.Keywords.emplace_back(Word, Records);
        }
    }

    // Random_ and Alias_ are set in the constructor's initialiser list from the options, and
    // members are initialised in the order declared here.
    const TGenOptions& Options_;
    const TGenSink& Sink_;
    TRandom Random_;
    TAliasTable Alias_;
    std::vector<TParsedTemplate> Templates_;
    std::vector<TParsedTemplate> Remarks_;
    std::vector<TCode> Codes_;
    std::vector<std::uint64_t> Counts_;
    std::vector<std::uint64_t> TemplateRecords_;
    std::uint64_t CoverStride_ = 1;
    std::int64_t FirstDay_ = 0;
    std::uint64_t SpanMs_ = 0;
    // No real day has this number, so the first line always fills DayText_.
    std::int64_t CachedDay_ = INT64_MIN;
    char DayText_[16] = {};
    // Of the line just written, counted only once it is known to fit.
    char* Stamp_ = nullptr;
    std::uint16_t LineTemplate_ = 0;
    std::size_t LineDescription_ = 0;
    char LastStamp_[TimestampLength] = {};
    std::vector<char> Buffer_;
    std::size_t Used_ = 0;
    std::uint64_t Written_ = 0;
    TGenStats Stats_;
};

} // namespace

// All options are checked before anything is generated, so the sink is not called at all when they
// are rejected.
TGenStats GenerateErrors(const TGenOptions& Options, const TGenSink& Sink) {
    if (Options.MaxBytes == 0 && Options.Records == 0) {
        throw std::invalid_argument("give a size or a number of records");
    }
    // Has to come before the date arithmetic below, which assumes a valid month and day.
    if (!IsRealDate(Options.EndYear, Options.EndMonth, Options.EndDay)) {
        throw std::invalid_argument("the end day is not a calendar date");
    }
    if (Options.Days < 0 || Options.Days > 36500) {
        throw std::invalid_argument("the span must be 0 to 36500 days");
    }
    const std::int64_t First =
        DaysFromCivil(Options.EndYear, Options.EndMonth, Options.EndDay) - Options.Days;
    // Timestamps hold a four-digit year, and the first day can lie up to 36500 days before a valid
    // end day.
    if (First < DaysFromCivil(1, 1, 1)) {
        throw std::invalid_argument("the span reaches before the year 1");
    }
    if (Options.Codes == 0 || Options.Codes > 100'000'000) {
        throw std::invalid_argument("the number of codes must be 1 to 100000000");
    }
    // Written as a negated range so that NaN, for which every comparison is false, is rejected
    // too. The burst probability is tested in the same way.
    if (!(Options.Zipf >= 0.0 && Options.Zipf <= 10.0)) {
        throw std::invalid_argument("the Zipf exponent must be 0 to 10");
    }
    if (!(Options.BurstProbability >= 0.0 && Options.BurstProbability < 1.0)) {
        throw std::invalid_argument("the burst probability must be at least 0 and below 1");
    }
    TGenerator Generator(Options, Sink);
    return Generator.Run();
}

namespace {

// The temporary file of GenerateErrorsFile: removed unless it was renamed into place.
class TPartFile {
public:
    // If the open fails, the constructor throws and the destructor does not run, so nothing is
    // removed. A part file left by an earlier run is emptied and used again.
    explicit TPartFile(std::string Path) : Path_(std::move(Path)) {
        Fd_ = ::open(Path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (Fd_ < 0) {
            throw std::system_error(errno, std::generic_category(), "cannot create " + Path_);
        }
    }
    // A copy would close the same descriptor and remove the same file a second time.
    TPartFile(const TPartFile&) = delete;
    TPartFile& operator=(const TPartFile&) = delete;
    // On any way out before a successful rename, this closes the file and deletes it. Errors are
    // ignored, as a destructor may be running because of an exception.
    ~TPartFile() {
        if (Fd_ >= 0) {
            ::close(Fd_);
        }
        if (!Kept_) {
            ::unlink(Path_.c_str());
        }
    }

    // A write may take only some of the bytes, so the loop goes on with the rest. A call
    // interrupted by a signal before writing anything is simply repeated.
    void Write(std::string_view Bytes) {
        while (!Bytes.empty()) {
            const ssize_t Done = ::write(Fd_, Bytes.data(), Bytes.size());
            if (Done < 0 && errno == EINTR) {
                continue;
            }
            if (Done < 0) {
                throw std::system_error(errno, std::generic_category(), "cannot write " + Path_);
            }
            Bytes.remove_prefix(static_cast<std::size_t>(Done));
        }
    }

    // The file is closed first because some file systems report a failed write only at that point,
    // and then the target must not be replaced.
    void RenameTo(const std::string& Target) {
        const int Fd = Fd_;
        // Cleared before the close, so that the destructor does not close the descriptor again if
        // an exception follows.
        Fd_ = -1;
        if (::close(Fd) != 0) {
            throw std::system_error(errno, std::generic_category(), "cannot write " + Path_);
        }
        if (std::rename(Path_.c_str(), Target.c_str()) != 0) {
            throw std::system_error(errno, std::generic_category(), "cannot rename to " + Target);
        }
        // Set only after the rename has succeeded; until then the destructor still deletes the
        // part file.
        Kept_ = true;
    }

private:
    std::string Path_;
    int Fd_ = -1;
    bool Kept_ = false;
};

} // namespace

// Writes to a file beside the target and renames it at the end, so readers of Path see the old
// content or the complete new one. If generation or writing throws, Part removes its file and an
// existing target stays as it was.
TGenStats GenerateErrorsFile(const TGenOptions& Options, const std::string& Path) {
    // The rename would put a regular file in place of a device or a pipe.
    struct stat Info {};
    // A failing stat, as for a path that does not exist yet, is no error here; creating the part
    // file reports real problems.
    if (::stat(Path.c_str(), &Info) == 0 && !S_ISREG(Info.st_mode)) {
        throw std::runtime_error(Path + " is not a regular file");
    }
    // The suffix keeps the part file in the target's directory, as a rename does not work across
    // file systems.
    TPartFile Part(Path + ".part");
    const TGenStats Stats =
        GenerateErrors(Options, [&](std::string_view Bytes) { Part.Write(Bytes); });
    Part.RenameTo(Path);
    return Stats;
}

} // namespace vok
