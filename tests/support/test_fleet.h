// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small fleet of logs, as a maintenance team collects them: a folder per machine, each with its
// rotated ERRORS logs (one of them compressed), a copy of one log under another name, and a log
// with a bad line. And the same good records as one file holding them all in time order (ties:
// machine, then rotation order, then line), which every answer over the fleet must equal.

#include "gzip_bytes.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vok::test {

struct TFleet {
    std::string OneFile; // every good record, in the set's time order
    std::int64_t Records = 0;
    std::filesystem::path BadFile;  // the log with a bad line
    std::string BadText;            // what it holds
    std::filesystem::path CopyFile; // a copy of another log
};

inline void WriteBytes(const std::filesystem::path& Path, const std::string& Bytes) {
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream Out(Path, std::ios::binary);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

// RecordsPerFile records in each of the nine good files; Keyword appears in every seventh
// description.
inline TFleet MakeFleet(const std::filesystem::path& Root, int RecordsPerFile = 300) {
    struct TRec {
        std::string Stamp;
        std::size_t File = 0;
        std::size_t Line = 0;
        std::string Text;
    };
    const std::vector<std::string> Machines = {"press1", "press2", "robot"};
    // Code texts that differ only in letter case are one code; a few codes are rare.
    const std::vector<std::string> Codes = {"1105", "2003", "305", "0x7D1", "0X7D1", "42", "1001", "9"};
    std::mt19937 Engine(20240301);
    const auto Random = [&Engine] { return static_cast<unsigned>(Engine()); };
    std::vector<TRec> All;
    std::size_t FileNumber = 0;
    for (std::size_t M = 0; M < Machines.size(); ++M) {
        for (int Rotation = 2; Rotation >= 0; --Rotation, ++FileNumber) {
            std::vector<std::string> Stamps;
            for (int I = 0; I < RecordsPerFile; ++I) {
                // Three days a rotation, oldest first; few distinct seconds, so that records of
                // different machines (and of one file) share their time.
                const unsigned Day = 1 + static_cast<unsigned>(2 - Rotation) * 3 + Random() % 3;
                const unsigned Minute = Random() % 40;
                char Stamp[32];
                std::snprintf(Stamp, sizeof Stamp, "2026-09-%02u %02u:%02u:00.000", Day,
                              8 + Minute / 20, Minute % 20);
                Stamps.push_back(Stamp);
            }
            // Mostly in time order, as a machine writes; the last few lines out of it.
            std::sort(Stamps.begin(), Stamps.end() - std::min(RecordsPerFile, 5));
            std::string Text;
            for (int I = 0; I < RecordsPerFile; ++I) {
                const std::string& Code = Codes[Random() % Codes.size()];
                const std::string Line = std::to_string(I + 1) + "\t" + Stamps[I] + "\t" + Code +
                                         "\tTRUE\tFALSE\tS" + std::to_string(Random() % 4) + "\t" +
                                         (I % 7 == 0 ? "axis Keyword " : "drive ") + Machines[M] +
                                         " " + std::to_string(Random() % 1000);
                Text += Line + "\r\n";
                All.push_back({Stamps[I], FileNumber, static_cast<std::size_t>(I), Line});
            }
            std::string Name = "ERRORS.log";
            if (Rotation > 0)
                Name += "." + std::to_string(Rotation);
            const bool Packed = M == 1 && Rotation == 2;
            WriteBytes(Root / Machines[M] / (Packed ? Name + ".gz" : Name),
                       Packed ? GzipBytes(Text) : Text);
        }
    }
    std::stable_sort(All.begin(), All.end(), [](const TRec& A, const TRec& B) {
        if (A.Stamp != B.Stamp)
            return A.Stamp < B.Stamp;
        return A.File != B.File ? A.File < B.File : A.Line < B.Line;
    });
    TFleet Fleet;
    for (const TRec& Rec : All)
        Fleet.OneFile += Rec.Text + "\r\n";
    Fleet.Records = static_cast<std::int64_t>(All.size());

    Fleet.CopyFile = Root / "robot" / "old" / "press1-copy.log";
    std::filesystem::create_directories(Fleet.CopyFile.parent_path());
    std::filesystem::copy_file(Root / "press1" / "ERRORS.log.1", Fleet.CopyFile);
    Fleet.BadFile = Root / "robot" / "extra.log";
    Fleet.BadText = "1\t2026-09-02 08:00:00.000\t42\tTRUE\tFALSE\tS\tfine\r\n"
                    "2\t2026-09-02 08:00:01.000\t42\tTRUE\tFALSE\tS\tfine\r\n"
                    "not a record\r\n";
    WriteBytes(Fleet.BadFile, Fleet.BadText);
    return Fleet;
}

} // namespace vok::test
