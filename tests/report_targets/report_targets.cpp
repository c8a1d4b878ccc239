// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_targets.h"

#ifndef _WIN32

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vok::test {

namespace fs = std::filesystem;

namespace {

// Serves as both user id and group id: the owner given to other people's files in the cases below,
// and the identity BecomeNobody takes on.
constexpr uid_t Nobody = 65534;
// Seeds files that exist before a save. It lacks the report's heading, so ExpectReport fails if a
// save left it in place, and ExpectBytes fails if a refused save touched it.
const std::string Earlier = "earlier report\r\n";

// An unreadable file yields a marker text instead of an exception, so in a check it shows up as a
// mismatch whose message names the path.
std::string ReadBytes(const fs::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        return "<cannot read " + Path.string() + ">";
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The flush comes before the test because a buffered write error would
// otherwise surface only in the destructor, where it is lost. It throws because a file that cannot
// be prepared is not a finding about the front end.
void WriteBytes(const fs::path& Path, const std::string& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Bytes;
    if (!Out.flush())
        throw std::runtime_error("cannot write " + Path.string());
}

// Collects faults instead of stopping, so one run of a case can show several. The caller builds
// the Fault text even when the condition holds.
void Expect(bool Holds, std::vector<std::string>& Faults, const std::string& Fault) {
    if (!Holds)
        Faults.push_back(Fault);
}

// The file is a regular file (not a link) that holds a report of the folder's log.
void ExpectReport(const TTargetFolder& Folder, const fs::path& Path,
                  std::vector<std::string>& Faults) {
    // lstat looks at the name itself, so a link to a good report still counts as a fault here.
    // Cases that save through a link pass the path of the final file.
    struct stat Info {};
    Expect(::lstat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode), Faults,
           Path.string() + " is not a regular file");
    const std::string Bytes = ReadBytes(Path);
    // The heading names the log by the path of the folder's own copy, so the report must have been
    // made from that copy.
    const std::string Head = "VOK - ERRORS Log Summary Report\r\nFile: " + Folder.Log() + "\r\n";
    // Checks the start, the column heading and the closing line break, not the counts in between.
    // A text shorter than Head simply compares unequal, and the size test keeps Bytes.size() - 2
    // from wrapping around. The message quotes at most 200 bytes.
    Expect(Bytes.compare(0, Head.size(), Head) == 0 &&
               Bytes.find("\r\nErr#  Freq.  Source  Error Description\r\n") != std::string::npos &&
               Bytes.size() > 2 && Bytes.compare(Bytes.size() - 2, 2, "\r\n") == 0,
           Faults, Path.string() + " does not hold the report: " + Bytes.substr(0, 200));
}

void ExpectBytes(const fs::path& Path, const std::string& Bytes, std::vector<std::string>& Faults) {
    Expect(ReadBytes(Path) == Bytes, Faults, Path.string() + " changed: " + ReadBytes(Path));
}

// Compares the text stored in the link, not the file it leads to, so a relative link rewritten as
// an absolute one is a fault. With the error code, a missing path gives false instead of an
// exception.
void ExpectLink(const fs::path& Path, const std::string& To, std::vector<std::string>& Faults) {
    std::error_code Error;
    Expect(fs::is_symlink(Path, Error) && fs::read_symlink(Path, Error).string() == To, Faults,
           Path.string() + " is no longer a link to " + To);
}

void ExpectLogUntouched(const TTargetFolder& Folder, std::vector<std::string>& Faults) {
    ExpectBytes(Folder.Log(), Folder.LogBytes(), Faults);
}

// Does not follow links. If the call fails, the zeroed structure comes back, and its mode 0
// matches no file type or expected mode. The word struct is needed because the function stat hides
// the type of the same name.
struct stat StatOf(const fs::path& Path) {
    struct stat Info {};
    ::lstat(Path.c_str(), &Info);
    return Info;
}

// The mode is set after writing because the mode at creation is cut down by the umask, while chmod
// sets exactly the bits asked for.
void MakeEarlier(const fs::path& Path, mode_t Mode) {
    WriteBytes(Path, Earlier);
    ::chmod(Path.c_str(), Mode);
}

// Each case pairs a function that lays out the files and returns the target path with the expected
// answer and a check of what is on disk afterwards. The placeholders {T}, {L} and {F} in answers
// stand until ExpectedAnswer fills them in.
std::vector<TReportTarget> MakeTargets() {
    using TNeeds = TReportTarget::TNeeds;
    std::vector<TReportTarget> Cases;
    const std::string SavedTo = "Report saved to {T}";

    Cases.push_back({"plain new file", TNeeds::Nothing, false,
                     [](TTargetFolder& F) { return F / "new.txt"; }, true, SavedTo,
                     [](const TTargetFolder& F, const std::string& T, auto& Faults) {
                         ExpectReport(F, T, Faults);
                         // The umask can only be read by setting it, so it is set to 0 and put
                         // back at once. The mask is shared by the whole process.
                         const mode_t Mask = ::umask(0);
                         ::umask(Mask);
                         // With a umask of 022 this expects 0666 & ~022 = 0644. It presumes that
                         // the front end ran under the same umask as this process.
                         Expect((StatOf(T).st_mode & 07777) == (0666 & ~Mask), Faults,
                                "a new file does not have the mode the umask gives");
                     }});

    Cases.push_back({"existing file", TNeeds::Nothing, false,
                     [](TTargetFolder& F) {
                         // 0640 differs from the 0644 that a new file gets under the common umask
                         // 022, so a replacement that forgets to carry the mode over is noticed.
                         MakeEarlier(F / "old.txt", 0640);
                         return F / "old.txt";
                     },
                     true, SavedTo,
                     [](const TTargetFolder& F, const std::string& T, auto& Faults) {
                         ExpectReport(F, T, Faults);
                         Expect((StatOf(T).st_mode & 07777) == 0640, Faults, "mode 640 was lost");
                     }});

    Cases.push_back({"link to a file", TNeeds::Nothing, false,
                     [](TTargetFolder& F) {
                         fs::create_directory(F.Path() / "shared");
                         MakeEarlier(F.Path() / "shared" / "weekly.txt", 0644);
                         // A relative link text is resolved from the folder that holds the link,
                         // not from the current directory, so this leads to weekly.txt inside
                         // shared.
                         fs::create_symlink("shared/weekly.txt", F.Path() / "link.txt");
                         return F / "link.txt";
                     },
                     true, SavedTo,
                     [](const TTargetFolder& F, const std::string&, auto& Faults) {
                         ExpectLink(F.Path() / "link.txt", "shared/weekly.txt", Faults);
                         ExpectReport(F, F.Path() / "shared" / "weekly.txt", Faults);
                     }});

    Cases.push_back({"link to a link", TNeeds::Nothing, false,
                     [](TTargetFolder& F) {
                         fs::create_directory(F.Path() / "real");
                         MakeEarlier(F.Path() / "real" / "weekly.txt", 0644);
                         // The second hop is absolute, the first relative to the link's folder.
                         fs::create_symlink(F / "real/weekly.txt", F.Path() / "b.txt");
                         // The chain is a.txt to b.txt to real/weekly.txt. The check wants both
                         // links intact and the report in the last file, so replacing either link
                         // by a regular file fails.
                         fs::create_symlink("b.txt", F.Path() / "a.txt");
                         return F / "a.txt";
                     },
                     true, SavedTo,
                     [](const TTargetFolder& F, const std::string&, auto& Faults) {
                         ExpectLink(F.Path() / "a.txt", "b.txt", Faults);
                         ExpectLink(F.Path() / "b.txt", F / "real/weekly.txt", Faults);
                         ExpectReport(F, F.Path() / "real" / "weekly.txt", Faults);
                     }});

    Cases.push_back({"FIFO with a reader", TNeeds::Nothing, false,
                     [](TTargetFolder& F) {
                         ::mkfifo((F / "pipe").c_str(), 0666);
                         // Opened without waiting for a writer; a report fits the pipe's buffer,
                         // so it is read once the front end is done.
                         F.FifoReader = ::open((F / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
                         return F / "pipe";
                     },
                     true, SavedTo,
                     [](const TTargetFolder& F, const std::string& T, auto& Faults) {
                         Expect(S_ISFIFO(StatOf(T).st_mode), Faults, "the FIFO was replaced");
                         std::string Got;
                         char Buffer[4096];
                         ssize_t Read = 0;
                         // The loop ends at 0, when the pipe is empty and no writer has it open,
                         // and also at -1, which a non-blocking read gives when it is empty but a
                         // writer remains. It therefore cannot hang.
                         while ((Read = ::read(F.FifoReader, Buffer, sizeof Buffer)) > 0)
                             Got.append(Buffer, static_cast<std::size_t>(Read));
                         // The bytes go through a regular file so that ExpectReport can judge them
                         // like any other report; the pipe itself would fail its file type test.
                         const fs::path Copy = F.Path() / "from-pipe";
                         WriteBytes(Copy, Got);
                         ExpectReport(F, Copy, Faults);
                         fs::remove(Copy);
                     }});

    // A non-blocking open for writing fails with ENXIO when nobody reads the pipe, which is the
    // "No such device or address" in the answer. A blocking open would wait for a reader and never
    // answer.
    Cases.push_back({"FIFO without a reader", TNeeds::Nothing, false,
                     [](TTargetFolder& F) {
                         ::mkfifo((F / "pipe").c_str(), 0666);
                         return F / "pipe";
                     },
                     false, "Unable to create file \"{T}\": No such device or address",
                     [](const TTargetFolder&, const std::string& T, auto& Faults) {
                         Expect(S_ISFIFO(StatOf(T).st_mode), Faults, "the FIFO was replaced");
                     }});

    Cases.push_back({"file of mode 600, owned by another user", TNeeds::Root, false,
                     [](TTargetFolder& F) {
                         MakeEarlier(F / "private.txt", 0600);
                         // Only root may give a file away, hence the Root need. The group is
                         // changed as well, because the check looks at both.
                         if (::chown((F / "private.txt").c_str(), Nobody, Nobody) != 0)
                             throw std::system_error(errno, std::generic_category(), "chown");
                         return F / "private.txt";
                     },
                     true, SavedTo,
                     [](const TTargetFolder& F, const std::string& T, auto& Faults) {
                         ExpectReport(F, T, Faults);
                         const struct stat Info = StatOf(T);
                         Expect((Info.st_mode & 07777) == 0600, Faults, "mode 600 was lost");
                         Expect(Info.st_uid == Nobody && Info.st_gid == Nobody, Faults,
                                "owner or group was lost");
                     }});

    // Covers the mode part of the case before it without root, so it also runs for an ordinary
    // user.
    Cases.push_back({"file of mode 600, own", TNeeds::Nothing, false,
                     [](TTargetFolder& F) {
                         MakeEarlier(F / "private.txt", 0600);
                         return F / "private.txt";
                     },
                     true, SavedTo,
                     [](const TTargetFolder& F, const std::string& T, auto& Faults) {
                         ExpectReport(F, T, Faults);
                         Expect((StatOf(T).st_mode & 07777) == 0600, Faults, "mode 600 was lost");
                     }});

    // A shared folder that only its owner may change, with a file every user may write.
    const auto ReadOnlyFolder = [](TTargetFolder& F, mode_t FileMode) {
        // The file is put in before the folder is closed with 0555. Both belong to the user who
        // prepares the case, and FileMode alone decides whether others may write the file.
        const fs::path Folder = F.Path() / "reports";
        fs::create_directory(Folder);
        MakeEarlier(Folder / "report.txt", FileMode);
        ::chmod(Folder.c_str(), 0555);
        return (Folder / "report.txt").string();
    };
    // Opening an existing file for writing needs permission on the file, while creating a new one
    // beside it needs permission on the folder. Here 0666 grants the first and 0555 denies the
    // second, so the save goes into the file itself and the answer says so.
    Cases.push_back({"writable file in a read-only folder", TNeeds::Root, true,
                     [ReadOnlyFolder](TTargetFolder& F) { return ReadOnlyFolder(F, 0666); }, true,
                     "Report saved to {T} (written in place: its folder allows no new file)",
                     [](const TTargetFolder& F, const std::string& T, auto& Faults) {
                         ExpectReport(F, T, Faults);
                         const struct stat Info = StatOf(T);
                         Expect((Info.st_mode & 07777) == 0666 && Info.st_uid == 0, Faults,
                                "the file written in place changed its mode or owner");
                     }});
    // With 0644 neither way is open to another user: the file refuses writing and the folder
    // refuses a new entry. The earlier bytes must survive the attempt.
    Cases.push_back({"read-only file in a read-only folder", TNeeds::Root, true,
                     [ReadOnlyFolder](TTargetFolder& F) { return ReadOnlyFolder(F, 0644); }, false,
                     "Unable to create file \"{T}\": Permission denied",
                     [](const TTargetFolder&, const std::string& T, auto& Faults) {
                         ExpectBytes(T, Earlier, Faults);
                     }});

    // A file of root's that only root may change, a shared sticky folder (as /tmp is) in which
    // the link is planted, and the link, made to belong to LinkOwner.
    const auto PlantLink = [](TTargetFolder& F, uid_t FolderOwner, uid_t LinkOwner) {
        // The mode is set by chmod since the umask would strip bits from a freshly made folder.
        // The returned target is the link, not conf.txt.
        const fs::path Shared = F.Path() / "shared";
        fs::create_directory(Shared);
        ::chmod(Shared.c_str(), 01777);
        MakeEarlier(F / "conf.txt", 0644);
        fs::create_symlink(F / "conf.txt", Shared / "rep.txt");
        // lchown changes the link itself. A plain chown would follow it and give conf.txt away,
        // and the cases rely on that file staying root's.
        if (::chown(Shared.c_str(), FolderOwner, FolderOwner) != 0 ||
            ::lchown((Shared / "rep.txt").c_str(), LinkOwner, LinkOwner) != 0)
            throw std::system_error(errno, std::generic_category(), "chown");
        return (Shared / "rep.txt").string();
    };
    // Shared by the refused cases: neither the file behind the link nor the link may change.
    const auto ConfUntouched = [](const TTargetFolder& F, const std::string&, auto& Faults) {
        ExpectBytes(F / "conf.txt", Earlier, Faults);
        ExpectLink(F.Path() / "shared" / "rep.txt", F / "conf.txt", Faults);
    };
    // Starts with the quote that closes the path before it, so each answer ends its own part right
    // after the path.
    const std::string SharedLinkRule = "\": in a folder that every user may write, a link is "
                                       "followed only when it belongs to you or to the folder's "
                                       "owner.";
    // The folder is root's and the link is Nobody's, while the report is saved by root. The link
    // belongs neither to the saver nor to the folder's owner, so it is refused.
    Cases.push_back({"another user's link in a shared sticky folder", TNeeds::Root, false,
                     [PlantLink](TTargetFolder& F) { return PlantLink(F, 0, Nobody); }, false,
                     "The report cannot be saved through the link \"{T}" + SharedLinkRule,
                     ConfUntouched});
    // The first hop, mine.txt, is the saver's own and lies outside the shared folder; the second
    // is the foreign link. The rule has to hold for each hop, and the answer names both the target
    // asked for and the link that stopped it.
    Cases.push_back({"own link to another user's link in a shared sticky folder", TNeeds::Root,
                     false,
                     [PlantLink](TTargetFolder& F) {
                         PlantLink(F, 0, Nobody);
                         fs::create_symlink("shared/rep.txt", F.Path() / "mine.txt");
                         return F / "mine.txt";
                     },
                     false,
                     "The report cannot be saved to \"{T}\" through the link \"{F}/shared/rep.txt" +
                         SharedLinkRule,
                     ConfUntouched});
    // Folder and link both belong to Nobody, so the link is followed although the saver is root.
    // The file reached must still be root's afterwards.
    Cases.push_back(
        {"folder owner's link in a shared sticky folder", TNeeds::Root, false,
         [PlantLink](TTargetFolder& F) { return PlantLink(F, Nobody, Nobody); }, true, SavedTo,
         [](const TTargetFolder& F, const std::string&, auto& Faults) {
             ExpectLink(F.Path() / "shared" / "rep.txt", F / "conf.txt", Faults);
             ExpectReport(F, F / "conf.txt", Faults);
             Expect(StatOf(F / "conf.txt").st_uid == 0, Faults, "conf.txt changed hands");
         }});
    // Here the folder is root's and the link belongs to Nobody, who is also the one saving, so it
    // qualifies by the saver's ownership.
    Cases.push_back({"own link in a shared sticky folder", TNeeds::Root, true,
                     [](TTargetFolder& F) {
                         const fs::path Shared = F.Path() / "shared";
                         fs::create_directory(Shared);
                         ::chmod(Shared.c_str(), 01777);
                         MakeEarlier(Shared / "weekly.txt", 0640);
                         fs::create_symlink("weekly.txt", Shared / "rep.txt");
                         // weekly.txt is given away too, because in a sticky folder a user may
                         // replace only files of their own, unless the folder is theirs.
                         if (::chown((Shared / "weekly.txt").c_str(), Nobody, Nobody) != 0 ||
                             ::lchown((Shared / "rep.txt").c_str(), Nobody, Nobody) != 0)
                             throw std::system_error(errno, std::generic_category(), "chown");
                         return (Shared / "rep.txt").string();
                     },
                     true, SavedTo,
                     [](const TTargetFolder& F, const std::string& T, auto& Faults) {
                         ExpectLink(T, "weekly.txt", Faults);
                         const fs::path Weekly = F.Path() / "shared" / "weekly.txt";
                         ExpectReport(F, Weekly, Faults);
                         const struct stat Info = StatOf(Weekly);
                         Expect((Info.st_mode & 07777) == 0640 && Info.st_uid == Nobody, Faults,
                                "the replaced file changed its mode or owner");
                     }});

    // A folder every user may change, with a file of root's in it.
    const auto OpenFolder = [](TTargetFolder& F, mode_t FileMode) {
        // No sticky bit here, so any user may rename or delete entries, even root's file. What
        // protects the file is the front end's own care, not the folder.
        const fs::path Folder = F.Path() / "open";
        fs::create_directory(Folder);
        ::chmod(Folder.c_str(), 0777);
        MakeEarlier(Folder / "report.txt", FileMode);
        return (Folder / "report.txt").string();
    };
    // Builds a check for one mode. Mode is captured by value because the returned function runs
    // long after this call has ended.
    const auto UntouchedAs = [](mode_t Mode) {
        return [Mode](const TTargetFolder&, const std::string& T, auto& Faults) {
            ExpectBytes(T, Earlier, Faults);
            const struct stat Info = StatOf(T);
            Expect((Info.st_mode & 07777) == Mode && Info.st_uid == 0, Faults,
                   "the file changed its mode or owner");
        };
    };
    // The folder would let a new file be moved over this one, yet the file's own mode 0444 forbids
    // writing. The expected refusal follows the file's mode.
    Cases.push_back({"another user's read-only file in an open folder", TNeeds::Root, true,
                     [OpenFolder](TTargetFolder& F) { return OpenFolder(F, 0444); }, false,
                     "Unable to create file \"{T}\": Permission denied", UntouchedAs(0444)});
    // Writable, but a replacement could only be the writer's own file.
    Cases.push_back({"another user's writable file in an open folder", TNeeds::Root, true,
                     [OpenFolder](TTargetFolder& F) { return OpenFolder(F, 0666); }, false,
                     "Unable to create file \"{T}\": Operation not permitted", UntouchedAs(0666)});

    const std::string SameAsLog = "The report cannot be saved over the log file it reports on: ";
    // The target is the log's own path, so the answer names it once. The two cases after this
    // reach the log by another name, and their answers give both paths.
    Cases.push_back({"the input file itself", TNeeds::Nothing, false,
                     [](TTargetFolder& F) { return F.Log(); }, false, SameAsLog + "\"{L}\".",
                     [](const TTargetFolder& F, const std::string&, auto& Faults) {
                         ExpectLogUntouched(F, Faults);
                     }});
    Cases.push_back({"a link to the input file", TNeeds::Nothing, false,
                     [](TTargetFolder& F) {
                         fs::create_symlink("ERRORS.txt", F.Path() / "log-link");
                         return F / "log-link";
                     },
                     false, SameAsLog + "\"{T}\" is \"{L}\".",
                     [](const TTargetFolder& F, const std::string&, auto& Faults) {
                         ExpectLogUntouched(F, Faults);
                         ExpectLink(F.Path() / "log-link", "ERRORS.txt", Faults);
                     }});
    // A hard link is not a symbolic link, so there is nothing to resolve and the paths differ.
    // Only the file's identity, its device and inode, shows that it is the log.
    Cases.push_back({"a second name of the input file", TNeeds::Nothing, false,
                     [](TTargetFolder& F) {
                         fs::create_hard_link(F.Log(), F.Path() / "hard-link");
                         return F / "hard-link";
                     },
                     false, SameAsLog + "\"{T}\" is \"{L}\".",
                     [](const TTargetFolder& F, const std::string&, auto& Faults) {
                         ExpectLogUntouched(F, Faults);
                     }});

    // A refused save must not create the folder on the way.
    Cases.push_back({"missing folder", TNeeds::Nothing, false,
                     [](TTargetFolder& F) { return F / "missing/report.txt"; }, false,
                     "Unable to create file \"{T}\": No such file or directory",
                     [](const TTargetFolder& F, const std::string&, auto& Faults) {
                         Expect(!fs::exists(F.Path() / "missing"), Faults, "a folder was made");
                     }});
    Cases.push_back({"folder as target", TNeeds::Nothing, false,
                     [](TTargetFolder& F) {
                         fs::create_directory(F.Path() / "folder");
                         return F / "folder";
                     },
                     false, "Unable to create file \"{T}\": Is a directory",
                     [](const TTargetFolder& F, const std::string&, auto& Faults) {
                         Expect(fs::is_directory(F.Path() / "folder") &&
                                    fs::is_empty(F.Path() / "folder"),
                                Faults, "the folder changed");
                     }});
    // The failure comes while writing, not while creating, hence "Unable to write". The earlier
    // report must survive it, so emptying the target before the new bytes are stored would fail
    // this case.
    Cases.push_back({"full disk", TNeeds::Mount, false,
                     [](TTargetFolder& F) {
                         fs::create_directory(F.Path() / "small");
                         MakeEarlier(F.Path() / "small" / "earlier.txt", 0644);
                         // CanRun has already tried a mount for this case, so a failure here is an
                         // error of the setup and is thrown.
                         if (!F.MountFullDisk("small"))
                             throw std::runtime_error("cannot mount a tmpfs");
                         return F / "small/earlier.txt";
                     },
                     false, "Unable to write file \"{T}\": No space left on device",
                     [](const TTargetFolder&, const std::string& T, auto& Faults) {
                         ExpectBytes(T, Earlier, Faults);
                     }});
    return Cases;
}

// The search resumes behind the inserted text, so a replacement that contains From is not expanded
// again and the loop ends. From must not be empty, since an empty text is found at every position.
void ReplaceAll(std::string& Text, const std::string& From, const std::string& To) {
    for (std::size_t At = Text.find(From); At != std::string::npos;
         At = Text.find(From, At + To.size()))
        Text.replace(At, From.size(), To);
}

} // namespace

TTargetFolder::TTargetFolder(const fs::path& Log) {
    // mkdtemp writes the chosen name over the six X characters, so it needs the string's own
    // writable buffer.
    std::string Template = (fs::temp_directory_path() / "vok-report-target-XXXXXX").string();
    if (!::mkdtemp(Template.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    Path_ = Template;
    // Open to every user: some cases run the front end as another one.
    ::chmod(Path_.c_str(), 0755);
    // Works on a copy, so a save that wrongly hits the log damages only the copy. The bytes stay
    // in memory as the reference for ExpectLogUntouched. The parameter Log hides the method, which
    // is why this-> is written below.
    LogBytes_ = ReadBytes(Log);
    WriteBytes(this->Log(), LogBytes_);
    ::chmod(this->Log().c_str(), 0644);
}

TTargetFolder::~TTargetFolder() {
    if (FifoReader >= 0)
        ::close(FifoReader);
    // Mounts must go before the folder is deleted, because a mount point cannot be removed while
    // in use. MNT_DETACH takes it out of the tree even if a file in it is still open.
    for (const std::string& Mount : Mounts_)
        ::umount2(Mount.c_str(), MNT_DETACH);
    std::error_code Ignored;
    // An ordinary user cannot delete entries from a folder without write permission, such as one
    // of mode 0555, so the owner's rights are added first. Links are skipped because changing
    // permissions through one would affect what it points to.
    for (const auto& Entry : fs::recursive_directory_iterator(Path_, Ignored))
        if (Entry.is_directory(Ignored) && !Entry.is_symlink(Ignored))
            fs::permissions(Entry.path(), fs::perms::owner_all, fs::perm_options::add, Ignored);
    fs::remove_all(Path_, Ignored);
}

// Name is a folder directly under this one. On false the folder is back as it was; on true it
// holds its earlier contents on a small file system with no room left.
bool TTargetFolder::MountFullDisk(const std::string& Name) {
    const std::string Where = *this / Name;
    // Moves the folder's earlier contents aside, mounts, and puts them back inside.
    const std::string Aside = *this / (Name + ".aside");
    fs::rename(Where, Aside);
    fs::create_directory(Where);
    // The limit of 64k keeps the filling below short. On failure the empty folder has to go before
    // the rename can restore the old one.
    if (::mount("tmpfs", Where.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
        fs::remove(Where);
        fs::rename(Aside, Where);
        return false;
    }
    // Noted right after the mount succeeds, so the destructor detaches it even if a copy below
    // throws.
    Mounts_.push_back(Where);
    // A rename cannot cross file systems, so the contents are copied. They go in before the
    // filling, while there is still space.
    for (const auto& Entry : fs::directory_iterator(Aside))
        fs::copy(Entry.path(), Where / Entry.path().filename());
    fs::remove_all(Aside);
    // Fill what is left, to the last block.
    const int Filler = ::open((Where + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string Block(4096, 'f');
    // Whole blocks of 4096 bytes go first for speed, until a write no longer stores anything. The
    // single bytes after that use up whatever room is left in the last block.
    while (::write(Filler, Block.data(), Block.size()) > 0) {
    }
    while (::write(Filler, Block.data(), 1) > 0) {
    }
    ::close(Filler);
    return true;
}

const std::vector<TReportTarget>& ReportTargets() {
    // Built on the first call and kept until the program ends, so references to the cases stay
    // valid.
    static const std::vector<TReportTarget> Cases = MakeTargets();
    return Cases;
}

std::string ExpectedAnswer(const TReportTarget& Case, const TTargetFolder& Folder,
                           const std::string& Target) {
    // Works on a copy of the template. For example, "{T}" is "{L}" becomes the path of log-link
    // followed by the path of the log. Target must be the path that the case's preparation
    // returned, or the answer cannot match.
    std::string Text = Case.Answer;
    ReplaceAll(Text, "{T}", Target);
    ReplaceAll(Text, "{L}", Folder.Log());
    ReplaceAll(Text, "{F}", Folder.Path().string());
    return Text;
}

// Call it after the front end has finished. An empty result means that the case passed.
std::vector<std::string> FaultsAfter(const TReportTarget& Case, const TTargetFolder& Folder,
                                     const std::string& Target) {
    std::vector<std::string> Faults;
    Case.Check(Folder, Target, Faults);
    std::error_code Error;
    // Applies to each case, saved or refused. Only the last part of a path is searched, so the
    // name of the temporary directory above cannot raise a false fault. A leftover called
    // report.txt.tmp would be reported.
    for (const auto& Entry : fs::recursive_directory_iterator(Folder.Path(), Error)) {
        const std::string Name = Entry.path().filename().string();
        if (Name.find(".vok-") != std::string::npos || Name.find(".tmp") != std::string::npos)
            Faults.push_back("a temporary file was left: " + Entry.path().string());
    }
    return Faults;
}

// Reason is set only when the result is false, and tells why the case is skipped.
bool CanRun(const TReportTarget& Case, std::string& Reason) {
    if ((Case.Needs != TReportTarget::TNeeds::Nothing || Case.AsNobody) && ::geteuid() != 0) {
        Reason = "needs root to take another user's identity, give files away or mount";
        return false;
    }
    // Being root is not enough for this: a container, for instance, may deny mounts to its root
    // user. So a mount is tried on a throwaway folder, and detached before rmdir, which fails on a
    // mount point.
    if (Case.Needs == TReportTarget::TNeeds::Mount) {
        std::string Probe = (fs::temp_directory_path() / "vok-mount-probe-XXXXXX").string();
        if (!::mkdtemp(Probe.data())) {
            Reason = "no folder to try a mount in";
            return false;
        }
        const bool Mounted = ::mount("tmpfs", Probe.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (Mounted)
            ::umount2(Probe.c_str(), MNT_DETACH);
        ::rmdir(Probe.c_str());
        if (!Mounted) {
            Reason = "this process may not mount a small file system to fill";
            return false;
        }
    }
    return true;
}

// The order matters: once setuid has given up root, the process may no longer change its groups.
// Called as root, this also replaces the saved user id, so there is no way back and it belongs in
// a process that is meant to stay Nobody. On false, some of the steps may already have taken
// effect.
bool BecomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
}

} // namespace vok::test

#endif
