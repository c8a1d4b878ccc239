// SPDX-License-Identifier: GPL-3.0-or-later
// vok-gen: writes a realistic ERRORS file of a given size or number of records.

#include "errors_generator.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace {

// Turns a command line into generator options, runs the generator and reports what it wrote. The
// small readers accept a number, size or day only when the whole text fits, and ParseArguments
// uses them to fill one TArguments or to set an error text. main then sends the output through
// WriteAll for the path "-" or hands the path to GenerateErrorsFile. Statistics and errors go to
// stderr, so standard output carries nothing but generated data. The exit status is 0 on success,
// 2 for unusable arguments and 1 for a failure while running.
constexpr const char* Usage =
    R"(Usage: vok-gen PATH (--size SIZE | --records N) [options]

Writes a realistic ERRORS file to PATH ("-" for standard output), through a temporary file that
is renamed to PATH once complete. The same options always give the same bytes.

  --size SIZE        stop before the file passes SIZE bytes; suffix K, M or G for powers of 1024
  --records N        write exactly N records
  --seed N           random seed (default 1)
  --lf | --crlf      line ends (default CR LF, as the controller writes them)
  --end-day DATE     YYYY-MM-DD, the day of the last records (default 2025-06-30)
  --days N           the timestamps start N days before the end day (default 730)
  --codes N          distinct error codes (default 300)
  --distinct N       N distinct codes, each occurring at least once (e.g. 1000000)
  --zipf S           the k-th most frequent code has weight 1/k^S (default 1.1; 0 is uniform)
  --bursts P         chance that a record starts a burst of the same alarm (default 0.05)
  --controllers      column 1 names a controller instead of holding a running index
  --quiet            print no statistics
Example: vok-gen /work/bigdata/errors_1g.txt --size 1G
)";

// from_chars takes no leading blank or sign for an unsigned type, and the check of End refuses
// trailing characters. "12x" therefore returns false although Value has already become 12, so
// callers must look at the result before using Value. Empty text and a number beyond 64 bits fail
// too.
bool ReadUnsigned(std::string_view Text, std::uint64_t& Value) {
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Error == std::errc{} && End == Text.data() + Text.size();
}

// "1G" is split into "1" and a scale of 2^30, giving 1073741824. A lone "G" leaves empty text,
// which ReadUnsigned refuses.
bool ReadSize(std::string_view Text, std::uint64_t& Value) {
    std::uint64_t Scale = 1;
    if (!Text.empty()) {
        switch (Text.back()) {
        case 'K':
        case 'k':
            Scale = std::uint64_t{1} << 10;
            break;
        case 'M':
        case 'm':
            Scale = std::uint64_t{1} << 20;
            break;
        case 'G':
        case 'g':
            Scale = std::uint64_t{1} << 30;
            break;
        default:
            break;
        }
        // An unknown suffix stays in the text, so "10T" fails as a number instead of being read as
        // 10.
        if (Scale != 1) {
            Text.remove_suffix(1);
        }
    }
    // Dividing the limit tests for overflow before the multiplication, which would wrap silently.
    // With G the largest accepted number is 17179869183.
    if (!ReadUnsigned(Text, Value) || Value > UINT64_MAX / Scale) {
        return false;
    }
    Value *= Scale;
    return true;
}

// stod stops at the first character it cannot use and throws when there is no number or it is out
// of range. Comparing Used with the length refuses "1.1x", where 3 of 4 characters were read; the
// catch turns the exceptions into a plain false.
bool ReadDouble(const std::string& Text, double& Value) {
    try {
        std::size_t Used = 0;
        Value = std::stod(Text, &Used);
        return Used == Text.size();
    } catch (const std::exception&) {
        return false;
    }
}

// Checks the shape only: four, two and two digits around the dashes. A day such as 2025-02-31
// passes here and is left to the generator, which throws std::invalid_argument for it. Options
// stays untouched unless all three parts were read.
bool ReadDay(std::string_view Text, vok::TGenOptions& Options) {
    std::uint64_t Y = 0;
    std::uint64_t M = 0;
    std::uint64_t D = 0;
    if (Text.size() != 10 || Text[4] != '-' || Text[7] != '-' ||
        !ReadUnsigned(Text.substr(0, 4), Y) || !ReadUnsigned(Text.substr(5, 2), M) ||
        !ReadUnsigned(Text.substr(8, 2), D)) {
        return false;
    }
    Options.EndYear = static_cast<std::int32_t>(Y);
    Options.EndMonth = static_cast<std::int32_t>(M);
    Options.EndDay = static_cast<std::int32_t>(D);
    return true;
}

struct TArguments {
    vok::TGenOptions Options;
    std::string Path;
    bool Quiet = false;
};

// An empty result with Error set says what is wrong.
std::optional<TArguments> ParseArguments(int Argc, char** Argv, std::string& Error) {
    TArguments Result;
    for (int I = 1; I < Argc; ++I) {
        const std::string Name = Argv[I];
        const auto Value = [&]() -> std::optional<std::string> {
            if (I + 1 >= Argc) {
                Error = Name + " needs a value";
                return std::nullopt;
            }
            return std::string(Argv[++I]);
        };
        std::uint64_t Number = 0;
        if (Name == "--lf" || Name == "--crlf") {
            Result.Options.CrLf = Name == "--crlf";
        } else if (Name == "--controllers") {
            Result.Options.Controllers = true;
        } else if (Name == "--quiet") {
            Result.Quiet = true;
        } else if (Name == "--size" || Name == "--records" || Name == "--seed" ||
                   Name == "--days" || Name == "--codes" || Name == "--distinct") {
            const auto Text = Value();
            if (!Text) {
                return std::nullopt;
            }
            const bool Read =
                Name == "--size" ? ReadSize(*Text, Number) : ReadUnsigned(*Text, Number);
            if (!Read) {
                Error = Name + ": not a number: " + *Text;
                return std::nullopt;
            }
            if (Name == "--size") {
                Result.Options.MaxBytes = Number;
            } else if (Name == "--records") {
                Result.Options.Records = Number;
            } else if (Name == "--seed") {
                Result.Options.Seed = Number;
            } else if (Number > 100'000'000) {
                // This limit applies to --days, --codes and --distinct, and keeps the narrowing
                // casts below within 32 bits.
                Error = Name + ": too large: " + *Text;
                return std::nullopt;
            } else if (Name == "--days") {
                Result.Options.Days = static_cast<std::int32_t>(Number);
            } else {
                Result.Options.Codes = static_cast<std::uint32_t>(Number);
                // --codes and --distinct set the same two fields, so the later one on the command
                // line wins: --codes after --distinct also switches full coverage off.
                Result.Options.CoverAllCodes = Name == "--distinct";
            }
        } else if (Name == "--zipf" || Name == "--bursts") {
            const auto Text = Value();
            if (!Text) {
                return std::nullopt;
            }
            double Real = 0;
            if (!ReadDouble(*Text, Real)) {
                Error = Name + ": not a number: " + *Text;
                return std::nullopt;
            }
            (Name == "--zipf" ? Result.Options.Zipf : Result.Options.BurstProbability) = Real;
        } else if (Name == "--end-day") {
            const auto Text = Value();
            if (!Text) {
                return std::nullopt;
            }
            if (!ReadDay(*Text, Result.Options)) {
                Error = "--end-day: not a YYYY-MM-DD date: " + *Text;
                return std::nullopt;
            }
        } else if (Name.size() > 1 && Name[0] == '-') {
            // The length test above lets a single "-" through as the path for standard output.
            Error = "unknown option " + Name;
            return std::nullopt;
        } else if (Result.Path.empty()) {
            Result.Path = Name;
        } else {
            Error = "more than one PATH: " + Name;
            return std::nullopt;
        }
    }
    if (Result.Path.empty()) {
        Error = "no PATH given";
        return std::nullopt;
    }
    // Zero means "not given" in both fields, so equality catches both missing and both present. An
    // explicit --size 0 counts as missing.
    if ((Result.Options.MaxBytes == 0) == (Result.Options.Records == 0)) {
        Error = "give exactly one of --size and --records";
        return std::nullopt;
    }
    return Result;
}

void PrintStats(const vok::TGenStats& Stats) {
    std::fprintf(stderr, "records     %llu\n", static_cast<unsigned long long>(Stats.Records));
    std::fprintf(
        stderr, "bytes       %llu (%.1f a line)\n", static_cast<unsigned long long>(Stats.Bytes),
        Stats.Records == 0 ? 0.0
                           : static_cast<double>(Stats.Bytes) / static_cast<double>(Stats.Records));
    std::fprintf(stderr, "timestamps  %s .. %s\n", Stats.FirstTimestamp.c_str(),
                 Stats.LastTimestamp.c_str());
    std::fprintf(stderr, "codes used  %u\n", Stats.CodesUsed);
    std::fprintf(stderr, "description %zu .. %zu bytes\n", Stats.MinDescription,
                 Stats.MaxDescription);
    std::fprintf(stderr, "top codes  ");
    for (const auto& [Code, Count] : Stats.TopCodes) {
        std::fprintf(stderr, " %s:%llu", Code.c_str(), static_cast<unsigned long long>(Count));
    }
    std::fprintf(stderr, "\nkeywords   ");
    for (const auto& [Word, Count] : Stats.Keywords) {
        std::fprintf(stderr, " %s:%llu", Word.c_str(), static_cast<unsigned long long>(Count));
    }
    std::fprintf(stderr, "\n");
}

// write may take only part of the block, so the rest is offered again until nothing is left. A
// call interrupted by a signal is repeated; other errors throw, which stops the generator and ends
// in main's general handler.
void WriteAll(std::string_view Bytes) {
    while (!Bytes.empty()) {
        const ssize_t Done = ::write(STDOUT_FILENO, Bytes.data(), Bytes.size());
        if (Done < 0 && errno == EINTR) {
            continue;
        }
        if (Done < 0) {
            throw std::system_error(errno, std::generic_category(),
                                    "cannot write to standard output");
        }
        Bytes.remove_prefix(static_cast<std::size_t>(Done));
    }
}

} // namespace

int main(int Argc, char** Argv) {
    // Looked for before parsing, so --help works beside arguments that would be refused.
    for (int I = 1; I < Argc; ++I) {
        if (std::string_view(Argv[I]) == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
    }
    std::string Error;
    const auto Arguments = ParseArguments(Argc, Argv, Error);
    if (!Arguments) {
        std::fprintf(stderr, "vok-gen: %s\n\n%s", Error.c_str(), Usage);
        return 2;
    }
    try {
        const vok::TGenStats Stats =
            Arguments->Path == "-" ? vok::GenerateErrors(Arguments->Options, WriteAll)
                                   : vok::GenerateErrorsFile(Arguments->Options, Arguments->Path);
        if (!Arguments->Quiet) {
            PrintStats(Stats);
        }
    } catch (const std::invalid_argument& Failure) {
        // This handler must stand before the one for std::exception, its base class, or bad
        // options would end with status 1 and no usage text.
        std::fprintf(stderr, "vok-gen: %s\n\n%s", Failure.what(), Usage);
        return 2;
    } catch (const std::exception& Failure) {
        std::fprintf(stderr, "vok-gen: %s\n", Failure.what());
        return 1;
    }
    return 0;
}
