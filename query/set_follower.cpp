// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_follower.h"

#include "set_reading.h"
#include "set_records.h"

#include "log/file_reader.h"
#include "log/gzip_source.h"

#include <algorithm>
#include <utility>

namespace vok {

namespace {

std::optional<TFileIdentity> IdentityAt(const std::string& Path) {
    const std::unique_ptr<detail::TInputFile> File =
        detail::TInputFile::Open(Path, detail::TOpenMode::Watch);
    if (!File)
        return std::nullopt;
    return File->Identity();
}

// How a stream's follower names its file in what it tells: the name the file has now, or
// nothing while the file is read to its end after it left the set.
struct TNaming {
    std::string Path;
    bool Quiet = false;
};

struct TStream {
    TFollowedFile Followed;
    std::shared_ptr<TNaming> Naming = std::make_shared<TNaming>();
    std::optional<TLogFollower> Follower;    // none for a compressed file
    std::optional<TFileIdentity> Compressed; // a compressed file's identity
    bool Unread = false;                     // compressed, to be read whole
    bool Ended = false;                      // a Ctrl-Z ended it
    bool Dead = false;                       // to be dropped: its name holds another's file
    std::size_t Records = 0;                 // handed over since it was last read from its start

    std::optional<TFileIdentity> Identity() const {
        return Follower ? Follower->Identity() : Compressed;
    }
};

// A file that its follower moved on from, read to its end: once the set shows where it went
// (renamed within it), it is followed on there; otherwise it left the set.
struct TRetired {
    TFollowedFile Followed;
    TFollowPosition Position;
    std::size_t Records = 0;
};

// A scanned file of the set and what it is taken for.
struct TScanned {
    TSetFile File;
    std::optional<TFileIdentity> Identity;
    bool Bound = false; // a stream follows it
};

} // namespace

struct TSetFollower::TState {
    TLogSetOptions Options;
    TTell Tell;
    std::vector<TStream> Streams;
    std::vector<TRetired> Retired;
    std::vector<TFollowedFile> Left;
    std::vector<TFileIdentity> Ignored; // copies left out of the set, compressed files that came
    std::size_t NextId = 0;
    std::size_t Records = 0;
    const std::atomic<bool>* Stop = nullptr;

    void Say(TSetFollowNotice Notice) const {
        if (Tell)
            Tell(Notice);
    }

    // What a file's own follower tells, with the file's name as it is now.
    TLogFollower::TTell TellFor(const std::shared_ptr<TNaming>& Naming) {
        return [this, Naming](TFollowNotice Notice) {
            if (Naming->Quiet)
                return;
            TSetFollowNotice Said;
            Said.Kind = TSetFollowNotice::TKind::File;
            Said.FileNotice = Notice;
            Said.Path = Naming->Path;
            Say(std::move(Said));
        };
    }

    // Whether a stream other than Except, a file read to its end or one left out follows or is
    // the file of Identity.
    bool Known(const TFileIdentity& Identity, const TStream* Except = nullptr) const {
        for (const TStream& Stream : Streams)
            if (&Stream != Except && !Stream.Dead && Stream.Identity() == Identity)
                return true;
        for (const TRetired& File : Retired)
            if (File.Position.Identity == Identity)
                return true;
        return std::find(Ignored.begin(), Ignored.end(), Identity) != Ignored.end();
    }

    // A new stream for File, from its start.
    void Start(TSetFile File) {
        TStream Stream;
        Stream.Followed = {NextId++, std::move(File)};
        if (detail::IsGzipName(Stream.Followed.File.Path)) {
            Stream.Compressed = IdentityAt(Stream.Followed.File.Path);
            Stream.Unread = true;
        } else {
            Stream.Naming->Path = Stream.Followed.File.Path;
            Stream.Follower.emplace(Stream.Followed.File.Path, TellFor(Stream.Naming));
            Stream.Follower->KeepLeft();
        }
        Streams.push_back(std::move(Stream));
    }

    // A new stream for File, going on from where a load of it stopped; from its start when the
    // load did not read it.
    void StartAt(TSetFile File, TSetFileStart From) {
        const bool Compressed = detail::IsGzipName(File.Path);
        if (!Compressed && !From.Position) {
            Start(std::move(File));
            return;
        }
        TStream Stream;
        Stream.Followed = {NextId++, std::move(File)};
        Stream.Records = From.Records;
        Records += From.Records;
        if (Compressed) {
            Stream.Compressed = IdentityAt(Stream.Followed.File.Path);
        } else {
            Stream.Naming->Path = Stream.Followed.File.Path;
            Stream.Follower.emplace(Stream.Followed.File.Path, std::move(*From.Position),
                                    From.Records, TellFor(Stream.Naming));
            Stream.Follower->KeepLeft();
        }
        Streams.push_back(std::move(Stream));
    }

    // What the set left out (a second name of a file, a copy) stays out. Any other file not in
    // the set came after it was made (during a long load, say): the first look reads it as new.
    void IgnoreLeftOut(const TLogSet& Set) {
        for (const std::string& Path : Set.ReadOnce)
            if (const std::optional<TFileIdentity> Identity = IdentityAt(Path);
                Identity && !Known(*Identity))
                Ignored.push_back(*Identity);
    }

    void Handed(TStream& Stream, std::size_t Count, TSetFollowNews& News) {
        Stream.Records += Count;
        Records += Count;
        News.NewRecords += Count;
        News.Changed = News.Changed || Count > 0;
    }

    // The stream's follower moved on from the file at From, RecordsBefore of whose records it
    // had read.
    void MovedOn(TStream& Stream, TFollowPosition From, std::size_t RecordsBefore,
                 const TTake& Take) {
        const std::optional<TFileIdentity> Now = Stream.Follower->Identity();
        if (Now && *Now == From.Identity) {
            // Cut short or rewritten: read again from its start.
            Records -= Stream.Records;
            Stream.Records = 0;
            Take(Stream.Followed, true, TErrorList());
            return;
        }
        // Another file under the name: the one read to its end may have been renamed within the
        // set, to be followed on there; the next look at the set tells.
        Retired.push_back({Stream.Followed, std::move(From), RecordsBefore});
        Stream.Records = 0;
        Stream.Followed.Id = NextId++;
        if (Now && Known(*Now, &Stream)) {
            // The file now under the name is one followed already, renamed onto it.
            Stream.Dead = true;
        }
    }

    // Reads what Stream's file holds beyond what was read, step by step; false when following
    // ends (News.Ends says why).
    bool ReadOn(TStream& Stream, const TTake& Take, TSetFollowNews& News) {
        if (Stream.Unread)
            return ReadWhole(Stream, Take, News);
        if (!Stream.Follower || Stream.Ended)
            return true;
        while (!Stream.Dead && !(Stop && Stop->load())) {
            TErrorList NewRecords;
            const std::size_t Before = Stream.Follower->Records();
            TFollowNews Step = Stream.Follower->Step(NewRecords);
            News.Changed = News.Changed || Step.Changed;
            if (std::optional<TFollowPosition> From = Stream.Follower->TakeLeft())
                MovedOn(Stream, std::move(*From), Before, Take);
            if (Step.NewRecords > 0) {
                Take(Stream.Followed, false, NewRecords);
                Handed(Stream, Step.NewRecords, News);
            }
            if (Step.NoRoom) {
                // Only a list that keeps its records runs out of room; these start empty.
                News.Ends = TFollowEnd{TFollowEnd::TKind::NoRoom,
                                       "Unable to follow file: " + Stream.Followed.File.Path};
                return false;
            }
            if (Step.Ends) {
                if (Step.Ends->Kind == TFollowEnd::TKind::CtrlZ) {
                    // One file ended; the others go on.
                    Stream.Ended = true;
                    TSetFollowNotice Said;
                    Said.Kind = TSetFollowNotice::TKind::Ended;
                    Said.Path = Stream.Followed.File.Path;
                    Said.Message = std::move(Step.Ends->Message);
                    Say(std::move(Said));
                    return true;
                }
                News.Ends = TFollowEnd{Step.Ends->Kind,
                                       FileMessage(Stream.Followed.File.Path, Step.Ends->Message)};
                return false;
            }
            if (!Step.More)
                return true;
        }
        return true;
    }

    // A compressed file, read whole once: its writer is done with it.
    bool ReadWhole(TStream& Stream, const TTake& Take, TSetFollowNews& News) {
        Stream.Unread = false;
        TLogSet One;
        One.Files = {Stream.Followed.File};
        One.Files.front().MachineIndex = 0;
        One.Machines = {Stream.Followed.File.Machine};
        TSetReadOptions Reading;
        Reading.Stop = Stop;
        TLoadedSet Loaded;
        if (std::optional<std::string> Failure = LoadLogSet(One, Reading, Loaded)) {
            News.Ends = TFollowEnd{TFollowEnd::TKind::Unreadable, std::move(*Failure)};
            return false;
        }
        Take(Stream.Followed, false, Loaded.Errors);
        Handed(Stream, Loaded.Errors.size(), News);
        return true;
    }

    // Looks at what the set's folders hold now: renamed files are followed under their new
    // names, new ones from their start, and those that left the set are read to their end.
    bool Scan(const TTake& Take, TSetFollowNews& News) {
        std::vector<std::string> Notes;
        std::vector<TScanned> Found;
        for (TSetFile& File : ScanLogSet(Options, Notes)) {
            std::optional<TFileIdentity> Identity = IdentityAt(File.Path);
            Found.push_back({std::move(File), Identity, false});
        }
        const auto Holding = [&](const TFileIdentity& Identity, const std::string& Preferred) {
            TScanned* Any = nullptr;
            for (TScanned& Entry : Found) {
                if (Entry.Bound || !Entry.Identity || !(*Entry.Identity == Identity))
                    continue;
                if (Entry.File.Path == Preferred)
                    return &Entry;
                if (!Any)
                    Any = &Entry;
            }
            return Any;
        };
        const auto Rename = [&](TFollowedFile& Followed, TScanned& Entry) {
            Entry.Bound = true;
            if (Entry.File.Path == Followed.File.Path)
                return false;
            TSetFollowNotice Said;
            Said.Kind = TSetFollowNotice::TKind::Renamed;
            Said.Path = Followed.File.Path;
            Said.NewPath = Entry.File.Path;
            Followed.File = Entry.File;
            Say(std::move(Said));
            News.Changed = true;
            return true;
        };

        // The files followed, where they stand now.
        std::vector<bool> Bound(Streams.size(), false);
        for (std::size_t S = 0; S < Streams.size(); ++S) {
            TStream& Stream = Streams[S];
            const std::optional<TFileIdentity> Identity = Stream.Identity();
            if (!Identity)
                continue;
            if (TScanned* Entry = Holding(*Identity, Stream.Followed.File.Path)) {
                if (Rename(Stream.Followed, *Entry) && Stream.Follower) {
                    Stream.Naming->Path = Stream.Followed.File.Path;
                    Stream.Follower->Rename(Stream.Followed.File.Path);
                }
                Bound[S] = true;
            }
        }
        // The files read to their end under a name that another file took.
        std::vector<TRetired> Moved = std::move(Retired);
        Retired.clear();
        for (TRetired& File : Moved) {
            TScanned* Entry = Holding(File.Position.Identity, {});
            if (!Entry) {
                LeftTheSet(File.Followed, News);
                continue;
            }
            Rename(File.Followed, *Entry);
            TStream Stream;
            Stream.Followed = File.Followed;
            Stream.Records = File.Records;
            Stream.Naming->Path = File.Followed.File.Path;
            Stream.Follower.emplace(File.Followed.File.Path, std::move(File.Position), File.Records,
                                    TellFor(Stream.Naming));
            Stream.Follower->KeepLeft();
            Streams.push_back(std::move(Stream));
            Bound.push_back(true);
        }
        // The others: still the set's under their name, whatever stands there (their follower
        // reads the file to its end and moves on), or gone from it.
        for (std::size_t S = 0; S < Streams.size(); ++S) {
            if (Bound[S])
                continue;
            TStream& Stream = Streams[S];
            const auto Entry = std::find_if(Found.begin(), Found.end(), [&](const TScanned& E) {
                return !E.Bound && E.File.Path == Stream.Followed.File.Path;
            });
            if (Entry != Found.end()) {
                Entry->Bound = true;
                continue;
            }
            if (Stream.Followed.File.Given)
                continue;
            // Renamed away or deleted: what it holds is read through the handle still open.
            Stream.Naming->Quiet = true;
            if (!ReadOn(Stream, Take, News))
                return false;
            LeftTheSet(Stream.Followed, News);
            Stream.Dead = true;
        }
        Drop();
        // New files.
        for (TScanned& Entry : Found) {
            if (Entry.Bound || !Entry.Identity || Known(*Entry.Identity))
                continue;
            News.Changed = true;
            if (detail::IsGzipName(Entry.File.Path)) {
                Ignored.push_back(*Entry.Identity);
                TSetFollowNotice Said;
                Said.Kind = TSetFollowNotice::TKind::Compressed;
                Said.Path = Entry.File.Path;
                Say(std::move(Said));
                continue;
            }
            TSetFollowNotice Said;
            Said.Kind = TSetFollowNotice::TKind::Appeared;
            Said.Path = Entry.File.Path;
            Say(std::move(Said));
            Start(std::move(Entry.File));
        }
        return true;
    }

    void LeftTheSet(const TFollowedFile& File, TSetFollowNews& News) {
        TSetFollowNotice Said;
        Said.Kind = TSetFollowNotice::TKind::Left;
        Said.Path = File.File.Path;
        Say(std::move(Said));
        Left.push_back(File);
        News.Changed = true;
    }

    void Drop() {
        Streams.erase(std::remove_if(Streams.begin(), Streams.end(),
                                     [](const TStream& Stream) { return Stream.Dead; }),
                      Streams.end());
    }
};

TSetFollower::TSetFollower(TLogSetOptions Options, const TLogSet& Set, TTell Tell)
    : State_(std::make_unique<TState>()) {
    State_->Options = std::move(Options);
    State_->Tell = std::move(Tell);
    for (const TSetFile& File : Set.Files)
        State_->Start(File);
    State_->IgnoreLeftOut(Set);
}

TSetFollower::TSetFollower(TLogSetOptions Options, const TLogSet& Set,
                           std::vector<TSetFileStart> Starts, TTell Tell)
    : State_(std::make_unique<TState>()) {
    State_->Options = std::move(Options);
    State_->Tell = std::move(Tell);
    Starts.resize(Set.Files.size());
    for (std::size_t F = 0; F < Set.Files.size(); ++F)
        State_->StartAt(Set.Files[F], std::move(Starts[F]));
    State_->IgnoreLeftOut(Set);
}

TSetFollower::~TSetFollower() = default;

TSetFollowNews TSetFollower::Look(const TTake& Take, const std::atomic<bool>* Stop) {
    TState& State = *State_;
    State.Stop = Stop;
    TSetFollowNews News;
    if (!State.Scan(Take, News))
        return News;
    for (std::size_t S = 0; S < State.Streams.size(); ++S) {
        if (Stop && Stop->load())
            break;
        if (!State.ReadOn(State.Streams[S], Take, News))
            return News;
    }
    State.Drop();
    return News;
}

std::vector<TFollowedFile> TSetFollower::Files() const {
    std::vector<TFollowedFile> Files;
    for (const TStream& Stream : State_->Streams)
        Files.push_back(Stream.Followed);
    std::sort(Files.begin(), Files.end(), [](const TFollowedFile& A, const TFollowedFile& B) {
        return SetFileBefore(A.File, B.File);
    });
    Files.insert(Files.end(), State_->Left.begin(), State_->Left.end());
    return Files;
}

std::size_t TSetFollower::Followed() const noexcept {
    return State_->Streams.size();
}

std::size_t TSetFollower::Records() const noexcept {
    return State_->Records;
}

} // namespace vok
