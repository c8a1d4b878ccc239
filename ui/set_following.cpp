// SPDX-License-Identifier: GPL-3.0-or-later
// The session's following of a loaded log set: each look at its files, and where the records
// that a look read go among the set's.
#include "log_session.h"

#include "log/list_append.h"
#include "log_watcher.h"
#include "qt_text.h"
#include "query/follow_texts.h"
#include "set_names.h"
#include "window_seams.h"

#include <algorithm>
#include <utility>

namespace vok {

void TLogSession::StartFollowingSet() {
    // A load under way starts following once it is taken.
    if (Worker_->Loading())
        return;
    if (Set_->Starts.empty()) {
        // Loaded as the files stood, not as logs being written: loaded again so, and followed
        // on from where that reading stops, the person's place kept.
        ReloadSet({});
        return;
    }
    SetFileOfId_.clear();
    for (std::uint32_t F = 0; F < Set_->Set.Files.size(); ++F)
        SetFileOfId_[F] = F;
    TLogSetOptions Options;
    Options.Paths = Set_->Paths;
    SetFollower_.emplace(std::move(Options), Set_->Set, std::exchange(Set_->Starts, {}),
                         [this](const TSetFollowNotice& Notice) { TellSetChange(Notice); });
    Errors_.CloseFile();
    SetChanges_.clear();
    SetReloadWhy_.reset();
    FollowedNew_ = 0;
    // The poll looks at the whole set every second; the system's watch adds the first folder's
    // (or file's) own events.
    Watcher_->Watch(FileNameToQString(Set_->Paths.front()));
}

void TLogSession::FollowSetStep() {
    // Read on the window's thread, as a single file is: the pages draw from the list that grows.
    FollowedNew_ = 0;
    const std::string NameBefore = LoadedName_;
    const TSetFollowNews News = SetFollower_->Look(
        [this](const TFollowedFile& File, bool Fresh, const TErrorList& Records) {
            TakeSetRecords(File, Fresh, Records);
        });
    if (News.Ends) {
        SetChanges_.clear();
        if (LoadedName_ != NameBefore)
            emit nameChanged(NameBefore);
        FollowEnded(*News.Ends);
        return;
    }
    if (SetReloadWhy_) {
        ReloadSet(std::move(*SetReloadWhy_));
        return;
    }
    RenameSetFiles();
    if (LoadedName_ != NameBefore)
        emit nameChanged(NameBefore);
    std::string Changes;
    for (const std::string& Change : std::exchange(SetChanges_, {}))
        Changes += (Changes.empty() ? "" : "; ") + Change;
    const std::size_t New = FollowedNew_;
    if (New > 0)
        ShowFollowed();
    if (Changes.empty())
        return;
    emit followStatus(New > 0 ? FollowingText(LoadedName_, New, Seams_.ClockTime()) + "; " + Changes
                              : FollowSetChangedText(LoadedName_, Changes));
}

void TLogSession::TakeSetRecords(const TFollowedFile& File, bool Fresh, const TErrorList& Records) {
    if (SetReloadWhy_)
        return; // the set is loaded again whole after this look
    if (Fresh) {
        SetReloadWhy_ = "a file was replaced, truncated or rewritten";
        return;
    }
    const std::optional<std::uint32_t> Index = SetFileOf(File);
    if (!Index) {
        SetReloadWhy_ = "a new machine's log appeared";
        return;
    }
    // The list's block keeps room beyond its bytes, so that the rows on the pages, which view
    // them, stay where they are; once it is full the set is read again.
    if (!AppendErrorRecords(Errors_, Records)) {
        SetReloadWhy_ = "its records outgrew the room kept for them";
        return;
    }
    std::vector<std::uint32_t>& FileOf = Set_->Origins.FileOf;
    FileOf.insert(FileOf.end(), Records.size(), *Index);
    FollowedNew_ += Records.size();
}

std::optional<std::uint32_t> TLogSession::SetFileOf(const TFollowedFile& File) {
    if (const auto Known = SetFileOfId_.find(File.Id); Known != SetFileOfId_.end())
        return Known->second;
    // A file new to the set, of a machine the set has: the machines and their order stay.
    TLogSet& Set = Set_->Set;
    const auto Machine = std::find(Set.Machines.begin(), Set.Machines.end(), File.File.Machine);
    if (Machine == Set.Machines.end())
        return std::nullopt;
    TSetFile Added = File.File;
    Added.MachineIndex = static_cast<std::uint32_t>(Machine - Set.Machines.begin());
    const auto Index = static_cast<std::uint32_t>(Set.Files.size());
    Set_->Origins.FileTexts.push_back(OriginFileText(Set_->Paths, Added.Path));
    Set_->Origins.MachineTexts.push_back(Added.Machine);
    Set.Files.push_back(std::move(Added));
    SetFileOfId_[File.Id] = Index;
    LoadedName_ = SetNameText(Set_->Paths, Set);
    return Index;
}

void TLogSession::RenameSetFiles() {
    // A file renamed within the set (a rotation) is named so for its earlier records too, as a
    // load of the set now would name it.
    for (const TFollowedFile& File : SetFollower_->Files()) {
        const auto Known = SetFileOfId_.find(File.Id);
        if (Known == SetFileOfId_.end())
            continue;
        TSetFile& Mine = Set_->Set.Files[Known->second];
        if (Mine.Path == File.File.Path)
            continue;
        Mine.Path = File.File.Path;
        Mine.Base = File.File.Base;
        Mine.Rotation = File.File.Rotation;
        Set_->Origins.FileTexts[Known->second] = OriginFileText(Set_->Paths, Mine.Path);
    }
}

void TLogSession::TellSetChange(const TSetFollowNotice& Notice) {
    const auto Named = [this](const std::string& Path) {
        return OriginFileText(Set_->Paths, Path);
    };
    switch (Notice.Kind) {
    case TSetFollowNotice::TKind::Appeared:
        SetChanges_.push_back("new file " + Named(Notice.Path));
        return;
    case TSetFollowNotice::TKind::Renamed:
        SetChanges_.push_back(Named(Notice.Path) + " was renamed " + Named(Notice.NewPath));
        return;
    case TSetFollowNotice::TKind::Left:
        SetChanges_.push_back(Named(Notice.Path) + " left the set; its records stay");
        return;
    case TSetFollowNotice::TKind::Compressed:
        SetChanges_.push_back(Named(Notice.Path) + " is compressed and not read");
        return;
    case TSetFollowNotice::TKind::Ended:
        SetChanges_.push_back("a Ctrl-Z ended " + Named(Notice.Path));
        return;
    case TSetFollowNotice::TKind::File:
        // A file cut short or replaced is read again with the whole set; one gone leaves it.
        return;
    }
}

} // namespace vok
