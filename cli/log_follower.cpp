// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_follower.h"

#include "interruption.h"
#include "standard_error.h"

#include <string_view>
#include <utility>

namespace vok::cli {

namespace {

// What the command line says on standard error when the file under the name changes.
vok::TLogFollower::TTell SayOnStandardError(const std::string& File) {
    // File is captured by copy: the callback is called after this function has returned, when the
    // reference may no longer be valid.
    return [File](TFollowNotice Notice) { WriteErrorLine(FollowNoticeText(File, Notice)); };
}

} // namespace

std::string FollowNoticeText(const std::string& File, TFollowNotice Notice) {
    // Views only literals, each starting with a blank because it follows the file name directly:
    // "vok: ERRORS.txt is gone; ...".
    std::string_view What;
    switch (Notice) {
    case TFollowNotice::Missing:
        What = " does not exist; waiting for a file to appear under its name";
        break;
    case TFollowNotice::Gone:
        What = " is gone; waiting for a file to appear under its name";
        break;
    case TFollowNotice::Appeared:
        What = " appeared; reading it from its start";
        break;
    case TFollowNotice::Back:
        What = " is back; reading it from its start";
        break;
    case TFollowNotice::Replaced:
        What = " was replaced or truncated; reading it from its start";
        break;
    }
    return "vok: " + File + std::string(What);
}

// File is copied for both uses, not moved: arguments are evaluated in no fixed order, so a move
// could leave the notices without a name.
TLogFollower::TLogFollower(std::string File, TFollowPosition Start, std::size_t RecordsBefore)
    : Follower_(File, std::move(Start), RecordsBefore, SayOnStandardError(File)) {}

TLogFollower::TLogFollower(std::string File) : Follower_(File, SayOnStandardError(File)) {}

TLogFollower::TLook TLogFollower::Look(const std::function<void(const TErrorList&)>& Take) {
    // The flag lets Ctrl+C stop a long read midway, not just between looks.
    TFollowNews News = Follower_.Look(Take, &InterruptionFlag());
    TLook Look;
    Look.Changed = News.Changed;
    if (News.Ends) {
        // Ctrl-Z is a normal end with exit status 0 and gets the "vok: " prefix here; any other
        // end is a failure whose message is passed on unchanged.
        if (News.Ends->Kind == TFollowEnd::TKind::CtrlZ)
            Look.Ends = TRunResult::Done("vok: " + News.Ends->Message + "; following stops");
        else
            Look.Ends = TRunResult::Failed(std::move(News.Ends->Message));
    }
    return Look;
}

} // namespace vok::cli
