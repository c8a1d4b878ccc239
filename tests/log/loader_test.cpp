// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/byte_source.h"
#include "log/file_reader.h"
#include "log/loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif
#include <unistd.h>

namespace vok {
namespace {

using namespace std::string_literals;

// Builds one record line from seven tab-separated fields, with the time, both flags and the source
// fixed. Rec("5") gives "C\t2024-03-01 08:00:00\t5\tTRUE\tFALSE\tAxis1\tdesc". No line end is
// added, so each test picks the one it needs and can leave the last line open.
std::string Rec(const std::string& Code, const std::string& Date = "2024-03-01",
                const std::string& Description = "desc") {
    return "C\t" + Date + " 08:00:00\t" + Code + "\tTRUE\tFALSE\tAxis1\t" + Description;
}

// The bad-line message up to the line number; a case adds the number, a colon, a space and the
// quoted line. The CR LF inside it is part of the expected text on every platform.
const std::string BadLinePrefix = "Improperly formatted ERRORS file, or file corrupted!\r\nLine ";

// Copies the code texts out in record order, so that one comparison checks the number of records,
// their order and their content. An empty list gives an empty vector, which is also how a case
// marks a load that must fail.
std::vector<std::string> CodesOf(const TErrorList& Errors) {
    std::vector<std::string> Codes;
    for (std::size_t I = 0; I < Errors.size(); ++I)
        Codes.emplace_back(Errors[I].CodeText);
    return Codes;
}

// One input and its outcome. Codes decides which outcome is expected, so Message counts only when
// Codes is empty; a case that loads leaves it blank.
struct SplitCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Codes; // empty: the load must fail
    std::string Message;            // expected message when it fails
};

class LoaderLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LoaderLines, SplitsAndParses) {
    const SplitCase& C = GetParam();
    TErrorList Errors;
    // Starts with text in it so that a successful load has to clear the message, not merely leave
    // it alone.
    std::string ErrMsg = "stale";
    const bool Loaded = LoadErrorsBytes(C.Bytes, "F.log", Errors, ErrMsg);
    EXPECT_EQ(Loaded, !C.Codes.empty()) << C.Name;
    // Checked after a failure too: Codes is empty then, so the good records before a bad line must
    // not stay in the list.
    EXPECT_EQ(CodesOf(Errors), C.Codes) << C.Name;
    EXPECT_EQ(ErrMsg, Loaded ? std::string() : C.Message) << C.Name;
}

// Holds the name that SplitsAndParses passes to the load, so the two have to be changed together.
const std::string NoRecords = "No error records found in file: F.log";

INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderLines,
    ::testing::Values(
        SplitCase{"LF", Rec("1") + "\n" + Rec("2") + "\n", {"1", "2"}, ""},
        SplitCase{"CR LF", Rec("1") + "\r\n" + Rec("2") + "\r\n", {"1", "2"}, ""},
        SplitCase{"lone CR", Rec("1") + "\r" + Rec("2") + "\r", {"1", "2"}, ""},
        SplitCase{"mixed ends",
                  Rec("1") + "\r" + Rec("2") + "\r\n" + Rec("3") + "\n" + Rec("4"),
                  {"1", "2", "3", "4"},
                  ""},
        SplitCase{"no end on the last line", Rec("1") + "\n" + Rec("2"), {"1", "2"}, ""},
        SplitCase{"blank lines skipped",
                  "\n \t\n" + Rec("1") + "\n\n\x01\x1f \n" + Rec("2"),
                  {"1", "2"},
                  ""},
        SplitCase{"empty file", "", {}, NoRecords},
        SplitCase{"blank lines only", "\n\r\n \t \r\r\n", {}, NoRecords},
        SplitCase{"Ctrl-Z first", "\x1a" + Rec("1"), {}, NoRecords},
        SplitCase{"Ctrl-Z in a line keeps what stands before it",
                  Rec("1") + "\n" + Rec("2") + "\x1a" + "garbage\n" + "bad line\n",
                  {"1", "2"},
                  ""},
        SplitCase{"Ctrl-Z at a line start", Rec("1") + "\n\x1a" + "bad\n", {"1"}, ""},
        SplitCase{"Ctrl-Z cuts a line short",
                  Rec("1") + "\n" + "C\t2024\x1a",
                  {},
                  BadLinePrefix + "2: C\t2024"},
        SplitCase{"bad line after two blank lines and a good one",
                  "\n\n" + Rec("1") + "\nnot a record\n" + Rec("2"),
                  {},
                  BadLinePrefix + "4: not a record"},
        SplitCase{
            "LF CR is two line ends", Rec("1") + "\n\r" + "bad", {}, BadLinePrefix + "3: bad"},
        SplitCase{"CR LF is one line end", Rec("1") + "\r\n" + "bad", {}, BadLinePrefix + "2: bad"},
        SplitCase{"message quotes the line as read",
                  Rec("1") + "\n  x\ty\t \r\n",
                  {},
                  BadLinePrefix + "2:   x\ty\t "},
        SplitCase{"byte-order mark before a record goes into column 1",
                  "\xEF\xBB\xBF" + Rec("1"),
                  {"1"},
                  ""},
        SplitCase{"byte-order mark on a line of its own",
                  "\xEF\xBB\xBF\n" + Rec("1"),
                  {},
                  BadLinePrefix + "1: \xEF\xBB\xBF"},
        SplitCase{
            "NUL bytes in a description", Rec("1", "2024-03-01", "a\0b\0"s) + "\n", {"1"}, ""}));

// Uses values that Rec never produces: a leading space, a leap day, fractions of a second, a
// hexadecimal code and the flags the other way round. Only the first six tabs separate fields; the
// seventh stays in the description. The CR LF belongs to no field.
TEST(Loader, BuildsRecordsThatViewTheirLine) {
    TErrorList Errors;
    std::string ErrMsg;
    ASSERT_TRUE(LoadErrorsBytes(
        " lead\t2024-02-29 23:59:59.999\t0x3E9\tFALSE\tTRUE\tIO\tdesc\twith tab\r\n", "F", Errors,
        ErrMsg));
    ASSERT_EQ(Errors.size(), 1u);
    const TErrorRec R = Errors[0];
    EXPECT_EQ(R.Column1, " lead");
    EXPECT_EQ(R.DateText, "2024-02-29");
    EXPECT_EQ(R.TimeText, "23:59:59.999");
    EXPECT_EQ(R.CodeText, "0x3E9");
    // 0x3E9 is 3 * 256 + 14 * 16 + 9 = 1001; CodeText keeps the spelling of the file beside the
    // number.
    EXPECT_EQ(R.Code, 1001);
    EXPECT_FALSE(R.Flag4);
    EXPECT_TRUE(R.Flag5);
    EXPECT_EQ(R.Source, "IO");
    EXPECT_EQ(R.Description, "desc\twith tab");
    EXPECT_EQ(R.DayNumber, 2460370);
    // The accessors by index must answer the same as the fields of the assembled record.
    EXPECT_EQ(Errors.DayNumberAt(0), 2460370);
    EXPECT_EQ(Errors.CodeTextAt(0), "0x3E9");
    EXPECT_EQ(Errors.DateTextAt(0), "2024-02-29");
    EXPECT_EQ(Errors.DescriptionAt(0), "desc\twith tab");
}

// Groups go by the text and not by the number: "12", "012" and " 12" stay three groups, and the
// three spellings of 0x1f make the fourth. Records 0, 2 and 5 share that one.
TEST(Loader, GroupsCodeTextsThatDifferOnlyInLetterCase) {
    TErrorList Errors;
    std::string ErrMsg;
    ASSERT_TRUE(LoadErrorsBytes(Rec("0x1f") + "\n" + Rec("12") + "\n" + Rec("0X1F") + "\n" +
                                    Rec("012") + "\n" + Rec(" 12") + "\n" + Rec("0x1F"),
                                "F", Errors, ErrMsg));
    ASSERT_EQ(Errors.size(), 6u);
    EXPECT_EQ(Errors.GroupCount(), 4u);
    EXPECT_EQ(Errors.GroupAt(0), Errors.GroupAt(2));
    EXPECT_EQ(Errors.GroupAt(0), Errors.GroupAt(5));
    EXPECT_NE(Errors.GroupAt(1), Errors.GroupAt(3));
    EXPECT_NE(Errors.GroupAt(1), Errors.GroupAt(4));
    // A group shows the spelling met first, and a lookup ignores letter case as the grouping does:
    // "0X1f" stands in no record and is still found.
    EXPECT_EQ(Errors.Group(Errors.GroupAt(0)).FirstCodeText, "0x1f");
    EXPECT_EQ(Errors.FindGroup("0X1f"), Errors.GroupAt(0));
    EXPECT_EQ(Errors.FindGroup("012"), Errors.GroupAt(3));
    EXPECT_FALSE(Errors.FindGroup("13").has_value());
}

// 16384 is 2^14 and 65536 is four times that; each is tried exactly full and with one record more,
// and 140000 runs well past both. The last code shows that the tail is in place: with 16385
// records it is 16384 % 1000 = 384.
TEST(Loader, KeepsEveryRecordAcrossChunkAndDoublingBoundaries) {
    for (const std::size_t Count : {std::size_t{16384}, std::size_t{16385}, std::size_t{65536},
                                    std::size_t{65537}, std::size_t{140000}}) {
        std::string Bytes;
        for (std::size_t I = 0; I < Count; ++I)
            Bytes += Rec(std::to_string(I % 1000)) + "\n";
        TErrorList Errors;
        std::string ErrMsg;
        ASSERT_TRUE(LoadErrorsBytes(Bytes, "F", Errors, ErrMsg));
        ASSERT_EQ(Errors.size(), Count);
        EXPECT_EQ(Errors.CodeTextAt(Count - 1), std::to_string((Count - 1) % 1000));
        // The sizes of the day chunks must add up to the record count, so a part-filled last chunk
        // may report only the entries it holds.
        std::size_t InChunks = 0;
        for (std::size_t C = 0; C < Errors.ChunkCount(); ++C)
            InChunks += Errors.DayChunk(C).size();
        EXPECT_EQ(InChunks, Count);
    }
}

// The list holds a record before the failing load, and that load has a good line ahead of the bad
// one. Neither record may remain, nor a group of either.
TEST(Loader, HandsBackAnEmptyListWhenALoadFails) {
    TErrorList Errors;
    std::string ErrMsg;
    ASSERT_TRUE(LoadErrorsBytes(Rec("1"), "F", Errors, ErrMsg));
    ASSERT_FALSE(LoadErrorsBytes(Rec("1") + "\nbad", "F", Errors, ErrMsg));
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Errors.GroupCount(), 0u);
}

// Files on disk.
class LoaderFiles : public ::testing::Test {
protected:
    // The process id and the test name keep the folders of tests that run side by side apart, so
    // that TearDown of one cannot remove another's files.
    void SetUp() override {
        Dir_ = std::filesystem::temp_directory_path() /
               ("vok_loader_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir_);
    }
    void TearDown() override { std::filesystem::remove_all(Dir_); }

    // Binary mode keeps Windows from turning "\n" into "\r\n", which would change both sizes and
    // line ends. The stream is a temporary, closed at the end of its statement; left open, it
    // would count as a writer and a snapshot load would refuse the file.
    std::string Write(const std::string& Name, const std::string& Bytes) {
        const std::string Path = (Dir_ / Name).string();
        std::ofstream(Path, std::ios::binary) << Bytes;
        return Path;
    }

    std::filesystem::path Dir_;
};

TEST_F(LoaderFiles, LoadsAFileAndReportsProgressUpToItsSize) {
    std::string Bytes;
    for (int I = 0; I < 200000; ++I)
        Bytes += Rec(std::to_string(I % 300)) + "\r\n";
    const std::string Path = Write("ERRORS", Bytes);
    TErrorList Errors;
    std::string ErrMsg;
    std::uint64_t LastRead = 0;
    std::uint64_t Size = 0;
    int Calls = 0;
    // Read may repeat a value but not go back, and the last call must report the whole file.
    const TLoadProgress Progress = [&](std::uint64_t Read, std::uint64_t Total, std::size_t) {
        EXPECT_GE(Read, LastRead);
        LastRead = Read;
        Size = Total;
        ++Calls;
    };
    ASSERT_TRUE(LoadErrorsFile(Path, Errors, ErrMsg, Progress));
    EXPECT_EQ(ErrMsg, "");
    EXPECT_EQ(Errors.size(), 200000u);
    EXPECT_EQ(LastRead, Bytes.size());
    EXPECT_EQ(Size, Bytes.size());
    EXPECT_GE(Calls, 1);

    // Progress comes every few megabytes from the caller's thread, between the parts it parses
    // itself; which parts fall to it depends on the other threads, so the steps before the end
    // are counted on one thread.
    const std::unique_ptr<detail::TInputFile> File = detail::TInputFile::Open(Path);
    ASSERT_TRUE(File);
    // Reset before the second load: its counts start low again, and the callback would compare
    // them with the full size left by the first.
    LastRead = 0;
    Calls = 0;
    ASSERT_TRUE(detail::LoadFromSourceOn(*File, Path, Errors, ErrMsg, Progress, nullptr, 1));
    EXPECT_EQ(LastRead, Bytes.size());
    // At least one call has to come before the one that reports the end.
    EXPECT_GE(Calls, 2);
}

// The count may not fall between calls, and the last call must include every record, not just
// those parsed up to an earlier step.
TEST_F(LoaderFiles, ProgressCountsTheRecordsParsedSoFar) {
    std::string Bytes;
    for (int I = 0; I < 300000; ++I)
        Bytes += Rec(std::to_string(I % 50)) + "\n";
    const std::string Path = Write("ERRORS", Bytes);
    TErrorList Errors;
    std::string ErrMsg;
    std::size_t LastRecords = 0;
    ASSERT_TRUE(LoadErrorsFile(Path, Errors, ErrMsg,
                               [&](std::uint64_t, std::uint64_t, std::size_t Records) {
                                   EXPECT_GE(Records, LastRecords);
                                   LastRecords = Records;
                               }));
    EXPECT_EQ(LastRecords, 300000u);
}

// A stop asked before the load ends it with TLoadCancelled and an empty list, whatever the list
// held before.
TEST_F(LoaderFiles, AStopAskedBeforehandLoadsNothing) {
    const std::string Path = Write("ERRORS", Rec("1") + "\n" + Rec("2") + "\n");
    TErrorList Errors;
    std::string ErrMsg;
    ASSERT_TRUE(LoadErrorsBytes(Rec("1") + "\n", "earlier", Errors, ErrMsg));
    // The load only reads the flag, so a constant one will do.
    const std::atomic<bool> Stop{true};
    EXPECT_THROW(LoadErrorsFile(Path, Errors, ErrMsg, {}, &Stop), TLoadCancelled);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Errors.MemoryBytes(), 0u);
}

// None of these is a regular file that can be read. The FIFO has no writer, and a plain blocking
// open for reading would wait there for ever, so a load that tried one would hang this test.
TEST_F(LoaderFiles, RefusesWhatCannotBeOpened) {
    const std::string Missing = (Dir_ / "missing").string();
#ifdef _WIN32
    // A named pipe with a server waiting, and the null device.
    const std::string Fifo = "\\\\.\\pipe\\vok_loader_" + std::to_string(::getpid());
    const HANDLE Server = CreateNamedPipeA(Fifo.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                           4096, 4096, 0, nullptr);
    ASSERT_NE(Server, INVALID_HANDLE_VALUE);
    const std::string Null = "NUL";
#else
    const std::string Fifo = (Dir_ / "fifo").string();
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    const std::string Null = "/dev/null";
#endif
    for (const std::string& Name : {Missing, Dir_.string(), Fifo, Null}) {
        TErrorList Errors;
        std::string ErrMsg;
        EXPECT_FALSE(LoadErrorsFile(Name, Errors, ErrMsg)) << Name;
        EXPECT_EQ(ErrMsg, "Unable to open file: " + Name);
        EXPECT_TRUE(Errors.empty());
    }
#ifdef _WIN32
    // Closed only after the loop, since the pipe's name exists only while the server holds it.
    CloseHandle(Server);
#endif
}

// The file opens and reads without trouble, yet a load without records counts as failed, with a
// message of its own.
TEST_F(LoaderFiles, NamesTheFileWhenItHoldsNoRecord) {
    const std::string Path = Write("blank", "\r\n   \n");
    TErrorList Errors;
    std::string ErrMsg;
    EXPECT_FALSE(LoadErrorsFile(Path, Errors, ErrMsg));
    EXPECT_EQ(ErrMsg, "No error records found in file: " + Path);
}

#if defined(__linux__) || defined(_WIN32)
TEST_F(LoaderFiles, RefusesAFileThatAnotherWriterHoldsOpen) {
    const std::string Path = Write("ERRORS", Rec("1") + "\n");
    {
        // Append mode leaves the record in the file; opening it to write afresh would empty it,
        // and the live load below would find nothing.
        std::ofstream Writer(Path, std::ios::app);
        TErrorList Errors;
        std::string ErrMsg;
        EXPECT_FALSE(LoadErrorsFile(Path, Errors, ErrMsg));
        EXPECT_EQ(ErrMsg, "Unable to open file: " + Path);
        // The same message, and the reason beside it for a front end to word.
        TOpenRefusal Refusal = TOpenRefusal::None;
        EXPECT_FALSE(
            LoadErrorsFile(Path, Errors, ErrMsg, {}, nullptr, TLoadMode::Snapshot, &Refusal));
        EXPECT_EQ(ErrMsg, "Unable to open file: " + Path);
        EXPECT_EQ(Refusal, TOpenRefusal::WrittenByAnother);
        // Following reads it all the same.
        EXPECT_TRUE(LoadErrorsFile(Path, Errors, ErrMsg, {}, nullptr, TLoadMode::Live, &Refusal))
            << ErrMsg;
        // The refused load left WrittenByAnother here, so None shows that a successful load resets
        // the reason.
        EXPECT_EQ(Refusal, TOpenRefusal::None);
    }
    // The writer was closed with the block above, so the same snapshot load now succeeds.
    TErrorList Errors;
    std::string ErrMsg;
    EXPECT_TRUE(LoadErrorsFile(Path, Errors, ErrMsg)) << ErrMsg;
}
#endif

// Every other refusal is told apart from a writer's: a missing file, a folder.
TEST_F(LoaderFiles, OtherRefusalsAreNotTakenForAWriter) {
    for (const std::string& Path : {(Dir_ / "missing").string(), Dir_.string()}) {
        SCOPED_TRACE(Path);
        TErrorList Errors;
        std::string ErrMsg;
        // The message is the same as for a writer's file, so only this value tells them apart; it
        // starts as None so that the load has to set it.
        TOpenRefusal Refusal = TOpenRefusal::None;
        EXPECT_FALSE(
            LoadErrorsFile(Path, Errors, ErrMsg, {}, nullptr, TLoadMode::Snapshot, &Refusal));
        EXPECT_EQ(ErrMsg, "Unable to open file: " + Path);
        EXPECT_EQ(Refusal, TOpenRefusal::Other);
    }
}

TEST_F(LoaderFiles, RefusesAFileWithoutReadPermission) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows grants reading through access control lists, which Wine does not "
                    "enforce";
#else
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    // With all permission bits taken away, TearDown can still delete the file, because removal
    // depends on the folder's permissions.
    const std::string Path = Write("locked", Rec("1"));
    ::chmod(Path.c_str(), 0);
    TErrorList Errors;
    std::string ErrMsg;
    EXPECT_FALSE(LoadErrorsFile(Path, Errors, ErrMsg));
    EXPECT_EQ(ErrMsg, "Unable to open file: " + Path);
#endif
}

} // namespace
} // namespace vok
