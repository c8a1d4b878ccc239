// SPDX-License-Identifier: GPL-3.0-or-later
// The three table formats, and CSV and JSON Lines read back by Python's csv and json modules.

#include "query/table_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vok {
namespace {

using namespace std::string_literals;

TEST(TableFormat, NamedFormats) {
    EXPECT_EQ(TableFormatNamed("tsv"), TTableFormat::Tsv);
    EXPECT_EQ(TableFormatNamed("csv"), TTableFormat::Csv);
    EXPECT_EQ(TableFormatNamed("jsonl"), TTableFormat::Jsonl);
    // Names must match exactly: a near miss or another letter case yields an empty result, not a
    // default format.
    EXPECT_FALSE(TableFormatNamed("json"));
    EXPECT_FALSE(TableFormatNamed("CSV"));
}

// A comma, a double quote, CR or LF puts the field in quotes, and a quote inside is doubled. Tabs,
// outer blanks and the empty field stay bare.
TEST(TableFormat, CsvQuotesOnlyWhatNeedsIt) {
    const struct {
        std::string In;
        std::string Out;
    } Cases[] = {
        {"plain", "plain"},
        {"tab\there", "tab\there"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"cr\rx", "\"cr\rx\""},
        {"lf\nx", "\"lf\nx\""},
        {"", ""},
        {" spaced ", " spaced "},
    };
    for (const auto& Case : Cases) {
        // AppendCsvField adds to what the string holds, so each case starts from an empty one.
        std::string Out;
        AppendCsvField(Out, Case.In);
        EXPECT_EQ(Out, Case.Out) << Case.In;
    }
}

TEST(TableFormat, JsonEscapesAndReplacesBytesThatAreNotUtf8) {
    const struct {
        // Being a std::string, it keeps the full length of the "s" literal that has a NUL inside.
        std::string In;
        std::string Out;
    } Cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"t\tc\rl\n", "\"t\\tc\\rl\\n\""},
        {"nul\0x"s, "\"nul\\u0000x\""},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"a\xFF"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\""},
        {"\xC3", "\"\xEF\xBF\xBD\""}, // cut short
        {"\xE2\x82"
         "x",
         "\"\xEF\xBF\xBD"
         "x\""},                                                      // one U+FFFD for the run
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                 // overlong: two
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // a surrogate
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& Case : Cases) {
        std::string Out;
        AppendJsonString(Out, Case.In);
        EXPECT_EQ(Out, Case.Out) << Case.In;
    }
}

TEST(TableFormat, RowsInEachFormat) {
    // The part before the slash groups columns: TSV and CSV headers drop it, while JSON Lines
    // nests those columns in one "counts" object.
    const std::vector<std::string> Names = {"bucket", "counts/101", "counts/0x1F", "other"};
    // An empty Num is a missing number: nothing between the separators in TSV and CSV, null in
    // JSON. Other Num cells are written without quotes.
    const std::vector<TCell> Row = {TCell::Of("2024-03-04"), TCell::Num("3"), TCell::Num(""),
                                    TCell::Num("7")};
    std::string Tsv;
    TTableWriter(TTableFormat::Tsv, Names).AppendRow(Tsv, Row);
    // TSV has a header on request alone, through the third constructor argument.
    EXPECT_EQ(TTableWriter(TTableFormat::Tsv, Names).Header(), "");
    EXPECT_EQ(TTableWriter(TTableFormat::Tsv, Names, true).Header(), "bucket\t101\t0x1F\tother\n");
    EXPECT_EQ(Tsv, "2024-03-04\t3\t\t7\n");
    std::string Csv;
    TTableWriter(TTableFormat::Csv, Names).AppendRow(Csv, Row);
    // CSV lines end in CR LF, TSV and JSON lines in LF.
    EXPECT_EQ(TTableWriter(TTableFormat::Csv, Names).Header(), "bucket,101,0x1F,other\r\n");
    EXPECT_EQ(Csv, "2024-03-04,3,,7\r\n");
    std::string Json;
    TTableWriter(TTableFormat::Jsonl, Names).AppendRow(Json, Row);
    // JSON Lines needs no header, since each row repeats its names as keys.
    EXPECT_EQ(TTableWriter(TTableFormat::Jsonl, Names).Header(), "");
    EXPECT_EQ(Json,
              "{\"bucket\":\"2024-03-04\",\"counts\":{\"101\":3,\"0x1F\":null},\"other\":7}\n");
}

// The awkward fields, each in a row of its own between two plain cells.
std::vector<std::string> AwkwardFields() {
    // Two of these fields hold invalid UTF-8, and the JSON test below compares against their exact
    // text, so change both places together.
    return {"tab\there",
            "comma,here",
            "quote\"here\"",
            "cr\rhere",
            "lf\nhere",
            "crlf\r\nend",
            "nul\0here"s,
            "bad\xFF\xFE utf8",
            "cut \xE2\x82",
            "caf\xC3\xA9 ok",
            "",
            "\"",
            ",",
            " lead and trail "};
}

std::string Hex(std::string_view Bytes) {
    // Lower case, to match what Python's hex() prints.
    static constexpr char Digits[] = "0123456789abcdef";
    std::string Out;
    for (const char C : Bytes) {
        // Without the cast a byte such as 0xC3 could be a negative char and index outside Digits;
        // with it, 0xC3 gives "c3".
        Out += Digits[static_cast<unsigned char>(C) >> 4];
        Out += Digits[static_cast<unsigned char>(C) & 15];
    }
    return Out;
}

std::string Slurp(const std::filesystem::path& Path) {
    // Binary mode keeps line ends as they are. A file that cannot be opened yields an empty
    // string, which then fails the caller's comparison.
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// Python prints, for every row it read, the hex of each field's bytes (CSV fields as the bytes
// they were written in; JSON strings as UTF-8) separated by blanks.
constexpr const char* Reader = R"PY(
import csv, json, sys
kind, path = sys.argv[1], sys.argv[2]
out = []
if kind == 'csv':
    with open(path, encoding='utf-8', errors='surrogateescape', newline='') as f:
        rows = list(csv.reader(f))
    for row in rows:
        out.append(' '.join(x.encode('utf-8', 'surrogateescape').hex() for x in row))
else:
    with open(path, 'rb') as f:
        for line in f.read().split(b'\n'):
            if not line:
                continue
            obj = json.loads(line.decode('utf-8'))
            out.append(' '.join(str(v).encode('utf-8').hex() if not isinstance(v, int)
                                else str(v).encode().hex() for v in obj.values()))
sys.stdout.write('\n'.join(out) + '\n')
)PY";

// SetUp puts the Python script in a fresh directory, ReadBack writes a table beside it and runs
// the script on it, and TearDown removes the directory.
class PythonReadsTheTables : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the reader is started through a POSIX shell";
#endif
        // Runs the same imports as the script, so a Python without them skips the tests instead of
        // failing them.
        if (std::system("python3 -c \"import csv, json\" >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "python3 is not available";
        // The fixture's address keeps two fixtures alive in one process from sharing a directory.
        Dir_ = std::filesystem::temp_directory_path() /
               ("vok-table-format-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(Dir_);
        // The unnamed stream is closed at the end of this statement, so the script is complete on
        // disk before Python starts.
        std::ofstream(Dir_ / "reader.py", std::ios::binary) << Reader;
    }
    void TearDown() override {
        // With an error code, a failed removal does not throw. After a skip Dir_ is still empty
        // and there is nothing to remove.
        std::error_code Ignored;
        std::filesystem::remove_all(Dir_, Ignored);
    }

    std::string ReadBack(const char* Kind, const std::string& Bytes) {
        const auto Data = Dir_ / (std::string("table.") + Kind);
        // Binary mode matters here: a translated line end would change the very bytes under test.
        std::ofstream(Data, std::ios::binary) << Bytes;
        const auto Result = Dir_ / "read.txt";
        // Kind selects the script's branch: "csv" uses the csv module, another value the JSON one.
        // The quotes keep paths with blanks in one piece.
        const std::string Command = "python3 \"" + (Dir_ / "reader.py").string() + "\" " + Kind +
                                    " \"" + Data.string() + "\" >\"" + Result.string() + "\"";
        // An ASSERT cannot be used in a function that returns a value, so after a failure the
        // result file is still read and compared.
        EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
        return Slurp(Result);
    }

    std::filesystem::path Dir_;
};

TEST_F(PythonReadsTheTables, CsvKeepsEveryByte) {
    const TTableWriter Writer(TTableFormat::Csv, {"before", "field", "after"});
    // The header is read back as a row like the others, so Want starts with its three names.
    std::string Bytes = Writer.Header();
    std::string Want = Hex("before") + " " + Hex("field") + " " + Hex("after") + "\n";
    for (const std::string& Field : AwkwardFields()) {
        Writer.AppendRow(Bytes, {TCell::Of("x"), TCell::Of(Field), TCell::Num("12")});
        // An empty field leaves two blanks in a row: "78", nothing, then "3132" for 12.
        Want += Hex("x") + " " + Hex(Field) + " " + Hex("12") + "\n";
    }
    EXPECT_EQ(ReadBack("csv", Bytes), Want);
}

TEST_F(PythonReadsTheTables, JsonLinesKeepEveryCharacterAndReplaceOnlyBadBytes) {
    const TTableWriter Writer(TTableFormat::Jsonl, {"before", "field", "count"});
    // Nothing is added for a header, and the script prints values without keys, so Want holds data
    // rows only.
    std::string Bytes;
    std::string Want;
    for (const std::string& Field : AwkwardFields()) {
        Writer.AppendRow(Bytes, {TCell::Of("x"), TCell::Of(Field), TCell::Num("12")});
        std::string Expected;
        AppendJsonString(Expected, Field); // its U+FFFD, checked byte for byte above
        std::string Plain = Field;
        // What the JSON string stands for: the field with its bad runs made U+FFFD.
        if (Field == "bad\xFF\xFE utf8")
            Plain = "bad\xEF\xBF\xBD\xEF\xBF\xBD utf8";
        // E2 82 begins a three-byte character and is replaced as one unit; FF and FE above can
        // begin nothing and are replaced separately.
        if (Field == "cut \xE2\x82")
            Plain = "cut \xEF\xBF\xBD";
        Want += Hex("x") + " " + Hex(Plain) + " " + Hex("12") + "\n";
    }
    EXPECT_EQ(ReadBack("jsonl", Bytes), Want);
}

} // namespace
} // namespace vok
