// SPDX-License-Identifier: GPL-3.0-or-later
#include "umain.h"

#include "busy_cursor.h"
#include "controls_lock.h"
#include "detail_model.h"
#include "details_page.h"
#include "enter_key.h"
#include "error_report.h"
#include "file_drop.h"
#include "focus_cycle.h"
#include "grid_place.h"
#include "grid_view.h"
#include "health_page.h"
#include "load_progress.h"
#include "load_progress_panel.h"
#include "load_worker.h"
#include "log/load_messages.h"
#include "log_watcher.h"
#include "qt_text.h"
#include "query/calendar.h"
#include "query/detail_query.h"
#include "query/detail_search.h"
#include "query/file_messages.h"
#include "query/follow_texts.h"
#include "query/health_report.h"
#include "query/iso_date.h"
#include "query/open_refusal_texts.h"
#include "query/report.h"
#include "query/report_input.h"
#include "query/report_writer.h"
#include "query/set_records.h"
#include "query/summary_rows.h"
#include "query/text.h"
#include "query/trend.h"
#include "summary_page.h"
#include "trends_page.h"
#include "ui_umain.h"
#include "window_texts.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace vok {

namespace {

// The loader's words for a load that a read error (or too little memory) ended part-way.
std::string ReadFailureText(const std::string& FileName, const std::exception_ptr& Failure) {
    try {
        std::rethrow_exception(Failure);
    } catch (const std::exception& Error) {
        return LoadFailureText(FileName, Error);
    } catch (...) {
        return LoadFailureText(FileName, std::runtime_error("Unknown error."));
    }
}

// How much of a followed file's new bytes the window reads between two turns of its event loop.
constexpr std::size_t WindowFollowStepBytes = std::size_t{16} << 20;

// Raised while the window itself writes the date edits, so that the write is not taken for a
// person choosing an explicit range.
class TUpdatingScope {
public:
    explicit TUpdatingScope(bool& Flag) : Flag_(Flag) { Flag_ = true; }
    ~TUpdatingScope() { Flag_ = false; }
    TUpdatingScope(const TUpdatingScope&) = delete;
    TUpdatingScope& operator=(const TUpdatingScope&) = delete;

private:
    bool& Flag_;
};

bool IsExistingFile(const std::string& FileName) {
    if (FileName.empty())
        return false;
#ifdef _WIN32
    const std::filesystem::path Path(std::u8string(FileName.begin(), FileName.end()));
#else
    const std::filesystem::path Path(FileName);
#endif
    std::error_code Error;
    return std::filesystem::is_regular_file(Path, Error);
}

void CentreOnScreen(QWidget& Window) {
    if (const QScreen* Screen = Window.screen()) {
        QRect Frame(QPoint(0, 0), Window.size());
        Frame.moveCenter(Screen->availableGeometry().center());
        Window.move(Frame.topLeft());
    }
}

std::string LoadedStatusText(const TErrorList& Errors, const std::string& FileName) {
    return "Loaded " + std::to_string(Errors.size()) + " error records (" +
           std::string(Errors.DateTextAt(0)) + " to " +
           std::string(Errors.DateTextAt(Errors.size() - 1)) + ") from " + FileName;
}

bool IsFolder(const std::string& Name) {
    std::error_code Error;
    return !Name.empty() && std::filesystem::is_directory(PathOfText(Name), Error);
}

// The folder that holds everything Paths name (a folder given holds itself), shown with the
// system's separators; empty when they share none.
std::filesystem::path CommonFolderOf(const std::vector<std::string>& Paths) {
    std::optional<std::filesystem::path> Common;
    for (const std::string& Text : Paths) {
        std::error_code Error;
        std::filesystem::path Path = std::filesystem::absolute(PathOfText(Text), Error);
        if (Error)
            Path = PathOfText(Text);
        Path = Path.lexically_normal();
        // "Logs/" names the folder Logs; a file stands in its folder.
        if (!Path.has_filename())
            Path = Path.parent_path();
        if (!IsFolder(Text))
            Path = Path.parent_path();
        if (!Common) {
            Common = Path;
            continue;
        }
        std::filesystem::path Shared;
        auto Mine = Common->begin();
        for (auto Theirs = Path.begin();
             Mine != Common->end() && Theirs != Path.end() && *Mine == *Theirs; ++Mine, ++Theirs)
            Shared /= *Theirs;
        Common = Shared;
    }
    return Common ? Common->make_preferred() : std::filesystem::path();
}

// What the path edit shows for a loaded set: "12 files in D:\Logs\Line3".
std::string SetNameText(const std::vector<std::string>& Paths, const TLogSet& Set) {
    std::string Text =
        std::to_string(Set.Files.size()) + (Set.Files.size() == 1 ? " file" : " files");
    const std::filesystem::path Folder = CommonFolderOf(Paths);
    if (!Folder.empty())
        Text += " in " + TextOfPath(Folder);
    return Text;
}

// Where each record of a loaded set came from, as the Details page names it: a file by its path
// below the set's folder.
TRecordOrigins OriginsOf(const std::vector<std::string>& Paths, const TLogSet& Set,
                         std::vector<std::uint32_t> FileOf) {
    TRecordOrigins Origins;
    Origins.FileOf = std::move(FileOf);
    const std::filesystem::path Folder = CommonFolderOf(Paths);
    for (const TSetFile& File : Set.Files) {
        std::filesystem::path Path = PathOfText(File.Path);
        std::error_code Error;
        const std::filesystem::path Absolute = std::filesystem::absolute(Path, Error);
        if (!Error && !Folder.empty()) {
            const std::filesystem::path Below =
                Absolute.lexically_normal().lexically_relative(Folder);
            if (!Below.empty() && *Below.begin() != "..")
                Path = Below;
        }
        Origins.FileTexts.push_back(TextOfPath(Path.make_preferred()));
        Origins.MachineTexts.push_back(File.Machine);
    }
    return Origins;
}

// The folder of a file, for a dialog to open in.
QString FolderOf(const QString& FileName) {
    return QFileInfo(FileName).absolutePath();
}

} // namespace

template <typename TBody> void TfrmMain::Handle(TBody&& Body) {
    RunHandler(std::forward<TBody>(Body), [this](const QString& Text) { ShowErrorReport(Text); });
}

TfrmMain::TfrmMain(std::vector<std::string> Arguments, std::unique_ptr<TWindowSeams> Seams,
                   QWidget* Parent)
    : QMainWindow(Parent), Ui_(std::make_unique<Ui::TfrmMain>()), Arguments_(std::move(Arguments)),
      Seams_(Seams ? std::move(Seams) : MakeDesktopSeams()) {
    Ui_->setupUi(this);
    setObjectName(QStringLiteral("frmMain"));

    Ui_->tsTrends->SetSeams(Seams_.get());
    Ui_->tsHealth->SetSeams(Seams_.get());

    dlgOpen.Title = QStringLiteral("Select ERRORS log file");
    dlgOpen.Filters = {QStringLiteral("ERRORS log (ERRORS*)"), QStringLiteral("All files (*)")};
    dlgSave.Title = QStringLiteral("Save report as");
    dlgSave.Filters = {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")};
    dlgSave.DefaultSuffix = QStringLiteral("txt");

    Loader_ = new TLoadWorker(
        [Seams = Seams_.get()](const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                               const TLoadProgress& Progress, const std::atomic<bool>* Stop,
                               TLoadMode Mode, TOpenRefusal* Refusal) {
            return Seams->LoadErrors(FileName, Errors, ErrMsg, Progress, Stop, Mode, Refusal);
        },
        this);
    Watcher_ = new TLogWatcher(this);
    LoadPanel_ = new TLoadProgressPanel(this, Ui_->sbMain);
    Ui_->sbMain->addPermanentWidget(LoadPanel_);

    // The pages' controls follow the top panel's as one chain, each page's in its own order.
    QWidget* Previous = Ui_->btnSaveReport;
    std::vector<QWidget*> PageStops{Ui_->tsSummary->Grid()};
    for (QWidget* Control : Ui_->tsDetails->TabStops())
        PageStops.push_back(Control);
    for (QWidget* Control : PageStops) {
        QWidget::setTabOrder(Previous, Control);
        Previous = Control;
    }
    // The page tabs come between the top panel and the pages' own controls; from the last control
    // of the page shown, Tab goes back to the top.
    QWidget::setTabOrder(Ui_->btnSaveReport, Ui_->pcMain->tabBar());
    QWidget::setTabOrder(Ui_->pcMain->tabBar(), Ui_->tsSummary->Grid());
    new TFocusCycle(Ui_->edtFile, {Ui_->tsSummary->Grid(), Ui_->tsDetails->Grid()},
                    LoadPanel_->CancelButton(), this);
    // Tab stops on the chosen way of giving the period only, as in any group of radio buttons;
    // the arrow keys still move between them.
    const auto TabToChosenPeriod = [this] {
        for (QRadioButton* Button : {Ui_->rbPastDays, Ui_->rbRange})
            Button->setFocusPolicy(Button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    connect(Ui_->rbPastDays, &QRadioButton::toggled, this, TabToChosenPeriod);
    TabToChosenPeriod();

    CentreOnScreen(*this);
    ConnectEvents();
    Handle([this] { FormCreate(); });
}

TfrmMain::~TfrmMain() {
    // The jobs read the list and the results this window owns: they end before any of it goes.
    Loader_->Shutdown();
}

bool TfrmMain::Working() const {
    return Loader_->Running();
}

void TfrmMain::ConnectEvents() {
    auto* Drop = new TFileDropFilter(this);
    installEventFilter(Drop);
    connect(Drop, &TFileDropFilter::filesDropped, this, &TfrmMain::FormDropFiles);

    connect(Loader_, &TLoadWorker::started, LoadPanel_, &TLoadProgressPanel::Begin);
    connect(Loader_, &TLoadWorker::progress, LoadPanel_, &TLoadProgressPanel::SetProgress);
    connect(Loader_, &TLoadWorker::finished, LoadPanel_, &TLoadProgressPanel::End);
    connect(LoadPanel_, &TLoadProgressPanel::cancelRequested, Loader_, &TLoadWorker::Cancel);

    connect(Ui_->btnBrowse, &QPushButton::clicked, this, &TfrmMain::btnBrowseClick);
    connect(Ui_->btnFolder, &QPushButton::clicked, this, &TfrmMain::btnFolderClick);
    connect(Ui_->btnLoad, &QPushButton::clicked, this, &TfrmMain::btnLoadClick);
    connect(Ui_->sePastDays, &QSpinBox::valueChanged, this, &TfrmMain::sePastDaysChange);
    connect(Ui_->deFrom, &TDateEdit::changed, this, &TfrmMain::DateRangeChange);
    connect(Ui_->deTo, &TDateEdit::changed, this, &TfrmMain::DateRangeChange);
    connect(Ui_->btnAnalyze, &QPushButton::clicked, this, &TfrmMain::btnAnalyzeClick);
    connect(Ui_->seTop, &QSpinBox::valueChanged, this, &TfrmMain::SummaryOptionChange);
    connect(Ui_->cbShowAll, &QCheckBox::toggled, this, &TfrmMain::SummaryOptionChange);
    connect(Ui_->cbNonRec, &QCheckBox::toggled, this, &TfrmMain::SummaryOptionChange);
    connect(Ui_->btnSaveReport, &QPushButton::clicked, this, &TfrmMain::btnSaveReportClick);
    connect(Ui_->tsSummary, &TSummaryPage::detailsRequested, this, &TfrmMain::SummaryRowDblClick);

    // Enter in the path edit loads what it names, as the Load button does.
    auto* PathEnter = new TEnterKeyFilter(this);
    Ui_->edtFile->installEventFilter(PathEnter);
    connect(PathEnter, &TEnterKeyFilter::enterPressed, this, &TfrmMain::btnLoadClick);

    connect(Ui_->tsDetails, &TDetailsPage::searchRequested, this, &TfrmMain::btnShowDetailClick);

    connect(Ui_->tsSummary, &TSummaryPage::selectionChanged, this,
            &TfrmMain::SummarySelectionChange);
    connect(Ui_->tsTrends, &TTrendsPage::bucketSizeChanged, this,
            [this] { Handle([this] { ShowTrends(); }); });
    connect(Ui_->tsTrends, &TTrendsPage::detailsRequested, this, &TfrmMain::TrendBarDblClick);
    connect(Ui_->tsHealth, &THealthPage::floodRequested, this, &TfrmMain::HealthFloodDblClick);
    connect(Ui_->tsHealth, &THealthPage::burstsRequested, this, &TfrmMain::HealthBurstsDblClick);
    connect(Ui_->cbFollow, &QCheckBox::toggled, this, &TfrmMain::cbFollowClick);
    connect(Watcher_, &TLogWatcher::changed, this, &TfrmMain::FollowedFileChange);
}

void TfrmMain::FormCreate() {
    setWindowTitle(ToQString(WindowTitle));
    FLoadedFile.clear();
    {
        const TUpdatingScope Updating(FUpdating);
        const TCalendarDate Today = Seams_->Today();
        Ui_->deFrom->SetDate(Today);
        Ui_->deTo->SetDate(Today);
    }
    Ui_->tsSummary->FitLastColumn();
    Ui_->tsDetails->FitLastColumn();
    SetStatusText(ToQString(StartStatusText));
    if (!Arguments_.empty() && IsExistingFile(Arguments_.front())) {
        Ui_->edtFile->SetFileName(Arguments_.front());
        // Loaded once the event loop runs, so that the window is on the screen first.
        QTimer::singleShot(0, this, [this] { Handle([this] { LoadCommandLineFile(); }); });
    }
}

void TfrmMain::LoadCommandLineFile() {
    SetStatusText(LoadingStatusText(FileNameToQString(Arguments_.front())));
    LoadFile(Arguments_.front());
}

// A load, or a pass over the records, runs on the worker: whatever needs the records waits.
bool TfrmMain::Busy() const {
    return Loader_->Busy();
}

void TfrmMain::FormDropFiles(const std::vector<std::string>& FileNames) {
    Handle([&] {
        if (FileNames.empty() || Busy())
            return;
        OpenPaths(FileNames);
    });
}

void TfrmMain::OpenPaths(const std::vector<std::string>& Paths) {
    if (Paths.size() == 1 && !IsFolder(Paths.front())) {
        Ui_->edtFile->SetFileName(Paths.front());
        LoadFile(Paths.front());
        return;
    }
    LoadSet(Paths);
}

void TfrmMain::btnBrowseClick() {
    Handle([this] {
        if (Busy())
            return;
        const QString Typed = Ui_->edtFile->text();
        if (!Typed.isEmpty()) {
            const qsizetype Separator = std::max(
                {Typed.lastIndexOf(u'\\'), Typed.lastIndexOf(u'/'), Typed.lastIndexOf(u':')});
            dlgOpen.Directory = Typed.left(Separator + 1);
        }
        const std::optional<QStringList> Chosen = Seams_->ChooseFilesToOpen(this, dlgOpen);
        if (!Chosen || Chosen->isEmpty())
            return;
        dlgOpen.Directory = FolderOf(Chosen->constFirst());
        std::vector<std::string> FileNames;
        for (const QString& Name : *Chosen)
            FileNames.push_back(FileNameFromQString(Name));
        OpenPaths(FileNames);
    });
}

void TfrmMain::btnFolderClick() {
    Handle([this] {
        if (Busy())
            return;
        TFileDialogSettings Dialog;
        Dialog.Title = QStringLiteral("Select a folder of ERRORS logs");
        Dialog.Directory = dlgOpen.Directory;
        const std::optional<QString> Chosen = Seams_->ChooseFolderToOpen(this, Dialog);
        if (!Chosen || Chosen->isEmpty())
            return;
        dlgOpen.Directory = *Chosen;
        LoadSet({FileNameFromQString(*Chosen)});
    });
}

void TfrmMain::btnLoadClick() {
    Handle([this] {
        if (Busy())
            return;
        const std::string Typed = Ui_->edtFile->FileName();
        const std::string FileName(TrimBlanks(Typed));
        if (FileName.empty()) {
            ShowMessage(TMessageKind::Information, ToQString(SelectFileText));
            return;
        }
        LoadFile(FileName);
    });
}

void TfrmMain::LockForLoad() {
    // Everything that acts on the records waits for the new ones; the rest of the window stays in
    // use.
    LoadLock_.emplace(std::initializer_list<QWidget*>{
        Ui_->btnBrowse, Ui_->btnFolder, Ui_->btnLoad, Ui_->btnAnalyze, Ui_->seTop, Ui_->cbShowAll,
        Ui_->cbNonRec, Ui_->btnSaveReport, Ui_->tsDetails->ShowButton()});
}

void TfrmMain::LoadFile(const std::string& FileName, std::function<void()> AfterLoad) {
    if (Busy())
        return; // one load at a time; the controls that start one are disabled meanwhile
    // The path edit names the set loaded, or a folder typed: the set is read (again).
    if (FSet && FileName == FLoadedFile) {
        LoadSet(FSet->Paths, std::move(AfterLoad));
        return;
    }
    if (IsFolder(FileName)) {
        LoadSet({FileName}, std::move(AfterLoad));
        return;
    }
    // A trend drawn for the list about to go is no longer wanted.
    Loader_->CancelJobs(TJobKind::Trend);
    LockForLoad();
    // A log to follow may be held open by the machine writing it, and its last line may be half
    // written.
    Loader_->Load(FileName, Ui_->cbFollow->isChecked() ? TLoadMode::Live : TLoadMode::Snapshot,
                  [this, FileName, AfterLoad = std::move(AfterLoad)](TLoadOutcome Outcome) {
                      LoadLock_.reset();
                      Handle([&] { LoadEnded(FileName, std::move(Outcome), AfterLoad); });
                  });
}

void TfrmMain::LoadEnded(const std::string& FileName, TLoadOutcome Outcome,
                         const std::function<void()>& AfterLoad) {
    // A cancelled load leaves the window as it was: the earlier file, its result, both grids;
    // the path names the loaded file again, so that Analyze does not read the cancelled one.
    // A window closed during the load is left as it was.
    if (Outcome.End == TLoadOutcome::TEnd::Cancelled) {
        if (!isVisible())
            return;
        if (!FLoadedFile.empty())
            Ui_->edtFile->SetFileName(FLoadedFile);
        SetStatusText(
            LoadCancelledText(FileNameToQString(FileName), FileNameToQString(FLoadedFile)));
        return;
    }
    bool Loaded = Outcome.End == TLoadOutcome::TEnd::Loaded;
    std::string ErrMsg = std::move(Outcome.ErrMsg);
    // A read error part-way (or no memory for the file): no records of it can be trusted, so
    // the window ends with no file loaded rather than an empty one.
    if (Outcome.End == TLoadOutcome::TEnd::ReadFailed)
        ErrMsg = ReadFailureText(FileName, Outcome.Failure);
    if (Loaded && Outcome.Errors.empty()) {
        Loaded = false;
        ErrMsg = NoRecordsMessage(FileName);
    }
    // Nothing queued behind the load may read the list about to be replaced or emptied.
    Loader_->CancelRecordJobs();
    if (!Loaded) {
        StopWatching();
        FLoadedFile.clear();
        ClearAnalysis();
        Ui_->tsDetails->Clear();
        FShownSearch.reset();
        FErrors.clear();
        FSet.reset();
        std::string Status = LoadFailedText;
        if (Outcome.Refusal == TOpenRefusal::WrittenByAnother) {
            // The box keeps the loader's message as it stands; the status line says why and what
            // reads the file all the same.
            Status += ' ';
            Status += WrittenByAnotherText(FileName, "tick Follow to read it while it is written.");
        }
        SetStatusText(ToQString(Status));
        ShowErrorReport(ToQString(ErrMsg));
        return;
    }
    // The rows on the Details page view the set's origins too, when a set was loaded.
    Ui_->tsDetails->KeepOwnCopy();
    FSet.reset();
    TakeLoaded(FileName, std::move(Outcome.Errors), AfterLoad);
}

void TfrmMain::LoadSet(std::vector<std::string> Paths, std::function<void()> AfterLoad) {
    if (Busy() || Paths.empty())
        return;
    Loader_->CancelJobs(TJobKind::Trend);
    LockForLoad();
    SetStatusText(LoadingStatusText(FileNameToQString(SetPathsLabel(Paths))));
    Loader_->LoadSet(Paths,
                     [this, Paths, AfterLoad = std::move(AfterLoad)](TSetLoadOutcome Outcome) {
                         LoadLock_.reset();
                         Handle([&] { SetLoadEnded(Paths, std::move(Outcome), AfterLoad); });
                     });
}

void TfrmMain::SetLoadEnded(const std::vector<std::string>& Paths, TSetLoadOutcome Outcome,
                            const std::function<void()>& AfterLoad) {
    const std::string Label = SetPathsLabel(Paths);
    // What was loaded before stays, whatever came of this load; the path names it again.
    const auto KeepLoaded = [this] {
        if (!FLoadedFile.empty())
            Ui_->edtFile->SetFileName(FLoadedFile);
    };
    if (Outcome.End == TSetLoadOutcome::TEnd::Cancelled) {
        if (!isVisible())
            return;
        KeepLoaded();
        SetStatusText(LoadCancelledText(FileNameToQString(Label), FileNameToQString(FLoadedFile)));
        return;
    }
    std::string ErrMsg = std::move(Outcome.ErrMsg);
    if (Outcome.End == TSetLoadOutcome::TEnd::ReadFailed)
        ErrMsg = ReadFailureText(Label, Outcome.Failure);
    else if (Outcome.End == TSetLoadOutcome::TEnd::Loaded && Outcome.Loaded.Errors.empty())
        ErrMsg = NoRecordsMessage(Label);
    if (!ErrMsg.empty()) {
        KeepLoaded();
        // The status line holds one line: each of the message's line breaks becomes a space.
        std::string Status = std::string(LoadFailedText) + ' ';
        for (std::size_t At = 0; At < ErrMsg.size(); ++At) {
            const bool Break = ErrMsg[At] == '\r' || ErrMsg[At] == '\n';
            if (Break && ErrMsg[At] == '\r' && At + 1 < ErrMsg.size() && ErrMsg[At + 1] == '\n')
                ++At;
            Status += Break ? ' ' : ErrMsg[At];
        }
        SetStatusText(ToQString(Status));
        ShowErrorReport(ToQString(ErrMsg));
        return;
    }
    Loader_->CancelRecordJobs();
    const std::string Name = SetNameText(Paths, Outcome.Set);
    Ui_->edtFile->SetFileName(Name);
    // The rows on the Details page view the origins about to be replaced too.
    Ui_->tsDetails->KeepOwnCopy();
    TRecordOrigins Origins = OriginsOf(Paths, Outcome.Set, std::move(Outcome.Loaded.FileOf));
    FSet = TShownSet{Paths, std::move(Outcome.Set), std::move(Origins)};
    TakeLoaded(Name, std::move(Outcome.Loaded.Errors), AfterLoad);
}

void TfrmMain::TakeLoaded(const std::string& Name, TErrorList Errors,
                          const std::function<void()>& AfterLoad) {
    // The rows on the Details page and the last result's texts view the list about to be
    // replaced; the detail rows stay on their page.
    Ui_->tsDetails->KeepOwnCopy();
    FShownSearch.reset();
    FLoadedFile = Name;
    // The last analysis was of another file (or of this one as it was); it must never stand
    // under this name, also when the analysis below stops early.
    ClearAnalysis();
    FErrors = std::move(Errors);
    {
        const TUpdatingScope Updating(FUpdating);
        TCalendarDate Date;
        if (TryParseIsoDate(FErrors.DateTextAt(0), Date))
            Ui_->deFrom->SetDate(Date);
        if (TryParseIsoDate(FErrors.DateTextAt(FErrors.size() - 1), Date))
            Ui_->deTo->SetDate(Date);
    }
    SetStatusText(ToQString(LoadedStatusText(FErrors, Name)));
    if (Ui_->cbFollow->isChecked() && !FSet)
        StartFollowing();
    else
        FErrors.CloseFile(); // unticked during a load that began ticked
    btnAnalyzeClick();
    // A set is not followed: the refusal comes after what the analysis says.
    if (Ui_->cbFollow->isChecked() && FSet)
        StartFollowing();
    if (AfterLoad)
        AfterLoad();
}

bool TfrmMain::EnsureLoaded(std::function<void()> AfterLoad) {
    const std::string Typed = Ui_->edtFile->FileName();
    const std::string FileName(TrimBlanks(Typed));
    if (!FLoadedFile.empty() && FileName == FLoadedFile)
        return true;
    if (FileName.empty()) {
        ShowMessage(TMessageKind::Information, ToQString(SelectFileText));
        return false;
    }
    // What was asked for comes once the file is loaded (and analysed), if it loads.
    LoadFile(FileName, std::move(AfterLoad));
    return false;
}

TPeriodChoice TfrmMain::ChosenPeriod() const {
    TPeriodChoice Period;
    Period.Way = Ui_->rbPastDays->isChecked() ? TPeriodChoice::TWay::PastDays
                                              : TPeriodChoice::TWay::Explicit;
    Period.Days = Ui_->sePastDays->value();
    Period.From = Ui_->deFrom->Date();
    Period.To = Ui_->deTo->Date();
    Period.OpenEnded = false;
    return Period;
}

bool TfrmMain::GetDateRange(TDateRange& Range) {
    const std::optional<TDateRange> Chosen =
        RangeOf(ChosenPeriod(), DateToDayNumber(Seams_->Today()));
    if (!Chosen) {
        ShowMessage(TMessageKind::Warning, ToQString(InvalidRangeMessage));
        return false;
    }
    Range = *Chosen;
    return true;
}

void TfrmMain::sePastDaysChange() {
    Handle([this] { Ui_->rbPastDays->setChecked(true); });
}

void TfrmMain::DateRangeChange() {
    Handle([this] {
        if (!FUpdating)
            Ui_->rbRange->setChecked(true);
    });
}

void TfrmMain::btnAnalyzeClick() {
    Handle([this] {
        if (Busy() || !EnsureLoaded())
            return;
        TDateRange Range;
        if (!GetDateRange(Range))
            return;
        Analyse(ChosenPeriod());
        Ui_->pcMain->setCurrentWidget(Ui_->tsSummary);
    });
}

void TfrmMain::Analyse(const TPeriodChoice& Period, bool WithTrends,
                       std::function<void()> AfterSummary) {
    // A period chosen is checked when it is chosen: From never lies after To here.
    const std::optional<TDateRange> Chosen = RangeOf(Period, DateToDayNumber(Seams_->Today()));
    if (!Chosen)
        return;
    const TDateRange Range = *Chosen;
    const TTrendPeriod TrendPeriod = TrendPeriodOf(Period, Range);
    // Built aside and taken whole, so that a failure leaves the last result as it was, matching
    // the grid that shows it.
    struct TAnalysis {
        TSummaryList Summary;
        std::int64_t Total = 0;
        std::string FirstDate;
        std::string LastDate;
        THealth Health;
        std::vector<std::size_t> Machines;
        std::vector<std::vector<TMachineCount>> MachineRows;
    };
    const auto Result = std::make_shared<TAnalysis>();
    const auto TakeSummary = [this, Result, Period, TrendPeriod, WithTrends,
                              AfterSummary = std::move(AfterSummary)] {
        FSummary = std::move(Result->Summary);
        FTotal = Result->Total;
        FFirstDate = std::move(Result->FirstDate);
        FLastDate = std::move(Result->LastDate);
        FMachineCounts = std::move(Result->Machines);
        FMachineRows = std::move(Result->MachineRows);
        FAnalysed = true;
        FAnalysedPeriod = Period;
        FTrendPeriod = TrendPeriod;
        ShowSummary(WithTrends);
        if (AfterSummary)
            AfterSummary();
    };
    // The codes of a set of several machines tell how many of them saw each, and which.
    const TShownSet* const Set = FSet && FSet->Set.Machines.size() > 1 ? &*FSet : nullptr;
    Loader_->Run(
        TJobKind::Records,
        [this, Result, &Errors = std::as_const(FErrors), Range, TrendPeriod, Set,
         TakeSummary](const std::atomic<bool>& Stop) {
            THealthOptions HealthOptions;
            HealthOptions.KeepBursts = true; // the chattering table lists each code's bursts
            // The health figures take many times the summary's pass: they are counted beside it
            // and shown once ready, the summary first.
            std::future<THealth> Health = std::async(std::launch::async, [&] {
                return BuildHealth(Errors, TrendPeriod, HealthOptions);
            });
            BuildSummary(Errors, Range.FromDay, Range.ToDay, Result->Summary, Result->Total,
                         Result->FirstDate, Result->LastDate);
            if (Set) {
                std::vector<std::vector<TMachineCount>> Machines =
                    MachineCountsOfGroups(Errors, Set->Origins.FileOf, Set->Set, Range);
                std::vector<std::size_t> All(Result->Summary.size());
                for (std::size_t Row = 0; Row < All.size(); ++Row)
                    All[Row] = Row;
                for (const std::uint32_t Group : GroupsOfRows(Errors, Result->Summary, All)) {
                    std::vector<TMachineCount>& Rows = Result->MachineRows.emplace_back();
                    if (Group < Machines.size())
                        Rows = std::move(Machines[Group]);
                    Result->Machines.push_back(Rows.size());
                }
            }
            // The job lives until its end reaches the window, after this: Stop is still there.
            QMetaObject::invokeMethod(
                this,
                [this, &Stop, TakeSummary] {
                    if (!Stop.load())
                        Handle(TakeSummary);
                },
                Qt::QueuedConnection);
            Result->Health = Health.get();
        },
        [this, Result](std::exception_ptr Failure) {
            Handle([&] {
                if (Failure)
                    std::rethrow_exception(Failure);
                Ui_->tsHealth->ShowHealth(std::move(Result->Health), FLoadedFile);
            });
        });
}

void TfrmMain::ShowSummary(bool WithTrends) {
    if (FTotal == 0) {
        Ui_->tsSummary->Clear();
        ShowMachineBreakdown();
        SetStatusText(ToQString(NoErrorsInRangeText));
        if (WithTrends)
            ShowTrends();
        return;
    }
    TSummaryOptions Options;
    Options.Top = Ui_->seTop->value();
    Options.ShowAll = Ui_->cbShowAll->isChecked();
    Options.NonRecoverableOnly = Ui_->cbNonRec->isChecked();
    const std::vector<std::size_t> Shown = ShownSummaryRows(FSummary, Options);
    Ui_->tsSummary->ShowRows(FSummary, Shown, FMachineCounts);
    // The rows are new, and none of them is chosen.
    ShowMachineBreakdown();
    SetStatusText(
        ToQString(SummaryStatusText(FTotal, FSummary.size(), Shown.size(), FFirstDate, FLastDate)));
    if (WithTrends)
        ShowTrends();
}

void TfrmMain::ShowMachineBreakdown() {
    Ui_->tsSummary->ShowMachineBreakdown(FMachineRows, FSet ? &FSet->Set.Machines : nullptr);
}

void TfrmMain::SummarySelectionChange() {
    Handle([this] {
        ShowMachineBreakdown();
        ShowTrends();
    });
}

void TfrmMain::ShowTrends() {
    // A trend asked for earlier is no longer wanted.
    Loader_->CancelJobs(TJobKind::Trend);
    // A period without records is shown too: the page says so, and that there is no chart.
    if (FLoadedFile.empty() || !FAnalysed) {
        Ui_->tsTrends->Clear();
        return;
    }
    TSummaryOptions Options;
    Options.Top = Ui_->seTop->value();
    Options.ShowAll = Ui_->cbShowAll->isChecked();
    Options.NonRecoverableOnly = Ui_->cbNonRec->isChecked();
    std::vector<std::size_t> Selected = Ui_->tsSummary->SelectedRows();
    // Worked out on the worker with copies of what the window shows now; the list is only read.
    const auto Prepared = std::make_shared<TTrendsPage::TPrepared>();
    Loader_->Run(
        TJobKind::Trend,
        [Prepared, &Errors = std::as_const(FErrors), Period = FTrendPeriod, Summary = FSummary,
         Shown = ShownSummaryRows(FSummary, Options), Selected = std::move(Selected), Options,
         Wanted = Ui_->tsTrends->ChosenSize(),
         LoadedFile = FLoadedFile](const std::atomic<bool>& Stop) {
            if (!Stop.load())
                *Prepared = TTrendsPage::Prepare(Errors, Period, Summary, Shown, Selected, Options,
                                                 Wanted, LoadedFile);
        },
        [this, Prepared](std::exception_ptr Failure) {
            Handle([&] {
                if (Failure)
                    std::rethrow_exception(Failure);
                Ui_->tsTrends->ShowPrepared(std::move(*Prepared));
            });
        });
}

void TfrmMain::TrendBarDblClick(const QString& Code, int FromDay, int ToDay) {
    Handle([&] {
        // The bucket's days become the period, as a person would type them, so that the Details
        // page says which days it lists.
        Ui_->tsDetails->SetTypedCode(Code);
        Ui_->deFrom->SetDate(CalendarDateOf(FromDay));
        Ui_->deTo->SetDate(CalendarDateOf(ToDay));
        Ui_->rbRange->setChecked(true);
        btnShowDetailClick();
    });
}

void TfrmMain::HealthFloodDblClick(int Flood) {
    Handle([&] {
        const THealth& Health = Ui_->tsHealth->Health();
        if (Busy() || Flood < 0 || static_cast<std::size_t>(Flood) >= Health.Floods.size())
            return;
        const THealthFlood& Chosen = Health.Floods[static_cast<std::size_t>(Flood)];
        ShowHealthRecords({FloodSpan(Chosen)}, std::nullopt, [this, Chosen](std::size_t Count) {
            SetStatusText(ToQString(FloodRecordsText(Chosen, Count)));
        });
    });
}

void TfrmMain::HealthBurstsDblClick(int Code) {
    Handle([&] {
        const THealth& Health = Ui_->tsHealth->Health();
        if (Busy() || Code < 0 || static_cast<std::size_t>(Code) >= Health.Codes.size())
            return;
        const THealthCode& Chosen = Health.Codes[static_cast<std::size_t>(Code)];
        ShowHealthRecords(BurstSpans(Chosen), Chosen.CodeText, [this, Chosen](std::size_t Count) {
            SetStatusText(ToQString(BurstRecordsText(Chosen, Count)));
        });
    });
}

void TfrmMain::ShowHealthRecords(std::vector<THealthSpan> Spans,
                                 std::optional<std::string> CodeText,
                                 std::function<void(std::size_t Count)> Then) {
    const auto Found = std::make_shared<std::vector<std::size_t>>();
    Loader_->Run(
        TJobKind::Records,
        [Found, &Errors = std::as_const(FErrors), Spans = std::move(Spans),
         CodeText = std::move(CodeText)](const std::atomic<bool>&) {
            *Found = RecordsWithin(Errors, Spans, CodeText, MaxDetailRows);
        },
        [this, Found, Then = std::move(Then)](std::exception_ptr Failure) {
            Handle([&] {
                if (Failure)
                    std::rethrow_exception(Failure);
                const std::size_t Count = Found->size();
                ShowDetailRows(std::move(*Found));
                // These rows come from no search the person typed: a grown log does not redo
                // them.
                FShownSearch.reset();
                Ui_->pcMain->setCurrentWidget(Ui_->tsDetails);
                Then(Count);
            });
        });
}

void TfrmMain::SummaryOptionChange() {
    Handle([this] {
        // Without a result (none yet for this file) there is nothing to redraw.
        if (!FLoadedFile.empty() && FAnalysed && !Busy())
            ShowSummary();
    });
}

void TfrmMain::btnShowDetailClick() {
    Handle([this] {
        if (Busy() || !EnsureLoaded([this] { ShowTypedDetails(); }))
            return;
        ShowTypedDetails();
    });
}

void TfrmMain::ShowTypedDetails() {
    TDateRange Range;
    if (!GetDateRange(Range))
        return;
    TTypedSearch Typed = Ui_->tsDetails->TypedSearch();
    TShownSearch Search;
    Search.Range = Range;
    Search.Code = std::move(Typed.Code);
    Search.IsPattern = Typed.IsPattern;
    Search.Text = std::move(Typed.Text);
    Search.CaseSensitive = Typed.CaseSensitive;
    ShowDetails(Search, [this](bool Found) {
        if (Found)
            Ui_->pcMain->setCurrentWidget(Ui_->tsDetails);
    });
}

void TfrmMain::ShowDetails(const TShownSearch& Search, std::function<void(bool Found)> Then) {
    const auto Answer = std::make_shared<TDetailAnswer>();
    Loader_->Run(
        TJobKind::Records,
        // The query views the texts of the search, of which the job keeps its own copy.
        [Answer, &Errors = std::as_const(FErrors), Search](const std::atomic<bool>&) {
            TDetailQuery Query;
            Query.Code = Search.Code;
            Query.Text = Search.Text;
            Query.IsPattern = Search.IsPattern;
            Query.CaseSensitive = Search.CaseSensitive;
            *Answer = RunDetailQuery(Errors, Search.Range, Query);
        },
        [this, Answer, Search, Then = std::move(Then)](std::exception_ptr Failure) {
            Handle([&] {
                if (Failure)
                    std::rethrow_exception(Failure);
                // A pattern that cannot be used leaves the grid, the page and the status line as
                // they were.
                if (Answer->Outcome != TDetailAnswer::TOutcome::Found) {
                    ShowMessage(TMessageKind::Warning, ToQString(Answer->Message));
                    if (Then)
                        Then(false);
                    return;
                }
                ShowDetailRows(std::move(Answer->Result.Shown));
                FShownSearch = Search;
                SetStatusText(ToQString(Answer->StatusText));
                if (Then)
                    Then(true);
            });
        });
}

void TfrmMain::SummaryRowDblClick(const QString& Code) {
    Handle([&] {
        if (Busy())
            return;
        Ui_->tsDetails->SetTypedCode(Code);
        btnShowDetailClick();
    });
}

void TfrmMain::btnSaveReportClick() {
    Handle([this] {
        if (Busy())
            return;
        if (FLoadedFile.empty() || Ui_->tsSummary->RowCount() == 0) {
            ShowMessage(TMessageKind::Information, ToQString(NothingToSaveText));
            return;
        }
        dlgSave.FileName = ToQString(DefaultReportName);
        // Where the last report went in this run; before the first one, beside the log.
        if (dlgSave.Directory.isEmpty())
            dlgSave.Directory = FolderOf(FileNameToQString(FLoadedFile));
        const std::optional<QString> Chosen = Seams_->ChooseFileToSave(this, dlgSave);
        if (!Chosen)
            return;
        dlgSave.Directory = FolderOf(*Chosen);
        const std::string Target = FileNameFromQString(*Chosen);
        const std::string Text =
            ReportText(GatherReportInput(FSet ? SetPathsLabel(FSet->Paths) : FLoadedFile,
                                         TAnalysisFigures{.Summary = FSummary,
                                                          .Total = FTotal,
                                                          .FirstDate = FFirstDate,
                                                          .LastDate = FLastDate},
                                         Ui_->cbNonRec->isChecked(), Ui_->tsSummary->Rows(),
                                         Seams_->ReportTimestamp())) +
            (Ui_->cbHealthReport->isChecked() ? HealthReportText(Ui_->tsHealth->Health())
                                              : std::string());
        // A report never takes the place of a log it is about.
        if (FSet) {
            if (const std::optional<std::string> Log = SetFileAt(FSet->Set, Target)) {
                ShowErrorReport(ToQString(SameAsInputText(Target, *Log)));
                return;
            }
        }
        const TReportWriteResult Written =
            WriteReportFile(Target, Text, FSet ? FSet->Set.Files.front().Path : FLoadedFile);
        if (!Written.Saved()) {
            ShowErrorReport(ToQString(Written.Message));
            return;
        }
        SetStatusText(ToQString(ReportSavedText(Target, Written)));
    });
}

void TfrmMain::ShowDetailRows(std::vector<std::size_t> Indices) {
    Ui_->tsDetails->ShowRows(FErrors, std::move(Indices), FSet ? &FSet->Origins : nullptr);
}

void TfrmMain::cbFollowClick() {
    Handle([this] {
        if (Ui_->cbFollow->isChecked())
            StartFollowing();
        else
            StopWatching();
    });
}

void TfrmMain::StartFollowing() {
    // Before the first load there is nothing to follow yet: the load that comes starts it.
    if (FLoadedFile.empty())
        return;
    if (FSet) {
        StopFollowing("Follow reads one file; " + FLoadedFile +
                      " are loaded. Load one of them to follow it.");
        return;
    }
    // The file the list was loaded through, when it was, goes on being read by the follower
    // alone: the list no longer holds it open once following stops.
    FFollower.emplace(FLoadedFile, FollowPositionOf(FErrors), FErrors.size(),
                      [this](TFollowNotice Notice) { FFollowNotices.push_back(Notice); });
    FErrors.CloseFile();
    FFollowNotices.clear();
    FFollowedNew = 0;
    FWaitingSince.reset();
    Watcher_->Watch(FileNameToQString(FLoadedFile));
}

void TfrmMain::StopWatching() {
    Watcher_->Stop();
    // The followed file is kept open while followed only: its writer may want it deleted.
    FFollower.reset();
    FWaitingSince.reset();
}

void TfrmMain::StopFollowing(const std::string& Why) {
    StopWatching();
    {
        const QSignalBlocker Quiet(Ui_->cbFollow);
        Ui_->cbFollow->setChecked(false);
    }
    SetStatusAfterJobs(Why);
}

void TfrmMain::SetStatusAfterJobs(const std::string& Text) {
    // The redraws under way say what they found; this comes after them.
    if (!Loader_->Running()) {
        SetStatusText(ToQString(Text));
        return;
    }
    Loader_->AfterJobs([this, Text] { SetStatusText(ToQString(Text)); });
}

void TfrmMain::FollowedFileChange() {
    Handle([this] { FollowStep(); });
}

void TfrmMain::FollowStep() {
    // A load or a pass over the records is under way: the next look comes within a second.
    // (a trend drawn included: it reads the list that grows).
    if (!Watcher_->Watching() || FLoadedFile.empty() || Loader_->Running() || !FFollower)
        return;
    // Read on the window's thread, a bounded piece at a time: the grids draw from the list that
    // grows, and nothing may draw from it while it does. Once another file took the name, its
    // records only tell that it holds some: it is then loaded whole.
    const bool OfLoadedFile = !FFollower->Restarted();
    TErrorList NewFile;
    const TFollowNews News =
        FFollower->Step(OfLoadedFile ? FErrors : NewFile, WindowFollowStepBytes);
    if (OfLoadedFile)
        FFollowedNew += News.NewRecords;
    if (News.Ends) {
        FollowEnded(*News.Ends);
        return;
    }
    if (News.NoRoom || (FFollower->Restarted() && FFollower->Records() > 0)) {
        // The list cannot grow in place, or the file now under the name holds records: it is
        // loaded whole, the person's period, page, choices and search kept.
        ReloadFollowed();
        return;
    }
    if (News.More) {
        // Much was written at once: the window serves its events between the pieces.
        QTimer::singleShot(0, this, [this] { Handle([this] { FollowStep(); }); });
        return;
    }
    // The records read on the way to here are shown first.
    const bool Shown = FFollowedNew > 0;
    if (Shown)
        ShowFollowedRecords();
    if (FFollower->Restarted() || FFollower->Absent())
        WaitForRecords(Shown);
}

void TfrmMain::FollowEnded(const TFollowEnd& End) {
    // The records read on the way to here are shown before following stops.
    if (FFollowedNew > 0)
        ShowFollowedRecords();
    switch (End.Kind) {
    case TFollowEnd::TKind::CtrlZ:
        StopFollowing(FollowStoppedText(FLoadedFile, "a Ctrl-Z ended the file"));
        return;
    case TFollowEnd::TKind::BadLine:
        StopFollowing(FollowStoppedText(FLoadedFile, "a line is not an ERRORS record"));
        break;
    case TFollowEnd::TKind::Unsupported:
        StopFollowing(FollowStoppedText(FLoadedFile, "its encoding cannot be followed"));
        break;
    case TFollowEnd::TKind::Unreadable:
    case TFollowEnd::TKind::NoRoom:
        StopFollowing(FollowStoppedText(FLoadedFile, "it could not be read"));
        break;
    }
    ShowErrorReport(ToQString(End.Message));
}

void TfrmMain::WaitForRecords(bool Say) {
    // No file under the name, or a new one without a record yet: what is shown stays, and the
    // name is looked at every second for a while.
    const std::chrono::steady_clock::time_point Now = Seams_->SteadyNow();
    if (!FWaitingSince)
        FWaitingSince = Now;
    if (!FFollowNotices.empty()) {
        FWaitingFor = FFollowNotices.back();
        FFollowNotices.clear();
        Say = true;
    }
    if (Say) {
        switch (FWaitingFor) {
        case TFollowNotice::Gone:
        case TFollowNotice::Missing:
            SetStatusAfterJobs(
                FollowWaitingText(FLoadedFile, "the file is gone", "a new file under its name"));
            break;
        case TFollowNotice::Replaced:
            SetStatusAfterJobs(FollowWaitingText(
                FLoadedFile, "the file was replaced, truncated or rewritten", "its first record"));
            break;
        case TFollowNotice::Appeared:
        case TFollowNotice::Back:
            SetStatusAfterJobs(FollowWaitingText(FLoadedFile, "a new file stands under its name",
                                                 "its first record"));
            break;
        }
        return;
    }
    if (Now - *FWaitingSince < std::chrono::seconds(FollowGraceSeconds))
        return;
    StopFollowing(FollowStoppedText(FLoadedFile, FFollower->Absent()
                                                     ? "the file is gone"
                                                     : "no record was written to the new file"));
}

void TfrmMain::ReloadFollowed() {
    const std::string FileName = FLoadedFile;
    // The records of the file before, read after the last redraw, go with it.
    FFollowedNew = 0;
    LoadLock_.emplace(std::initializer_list<QWidget*>{
        Ui_->btnBrowse, Ui_->btnLoad, Ui_->btnAnalyze, Ui_->seTop, Ui_->cbShowAll, Ui_->cbNonRec,
        Ui_->btnSaveReport, Ui_->tsDetails->ShowButton()});
    Loader_->Load(FileName, TLoadMode::Live, [this, FileName](TLoadOutcome Outcome) {
        LoadLock_.reset();
        Handle([&] { ReloadEnded(FileName, std::move(Outcome)); });
    });
}

void TfrmMain::ReloadEnded(const std::string& FileName, TLoadOutcome Outcome) {
    if (Outcome.End == TLoadOutcome::TEnd::Cancelled) {
        // What is shown stays: it is no longer what the file holds, so it is not followed on.
        if (isVisible())
            StopFollowing(FollowStoppedText(FileName, "the load of the new file was cancelled"));
        return;
    }
    std::string ErrMsg = std::move(Outcome.ErrMsg);
    if (Outcome.End == TLoadOutcome::TEnd::ReadFailed)
        ErrMsg = ReadFailureText(FileName, Outcome.Failure);
    if (Outcome.End != TLoadOutcome::TEnd::Loaded) {
        // Not a log (or not readable): what is loaded stays, and the loader says why.
        StopFollowing(FollowStoppedText(FileName, "the new file could not be loaded"));
        ShowErrorReport(ToQString(ErrMsg));
        return;
    }
    if (Outcome.Errors.empty()) {
        // Its records were taken back (cut short again): the file under the name is followed
        // from its start, and waited for.
        if (Ui_->cbFollow->isChecked())
            FFollower.emplace(FileName,
                              [this](TFollowNotice Notice) { FFollowNotices.push_back(Notice); });
        return;
    }
    TakeReloaded(std::move(Outcome.Errors));
    SetStatusAfterJobs(FollowReloadedText(FileName));
}

void TfrmMain::TakeReloaded(TErrorList Errors) {
    // The person's place stays: the period, the page, the rows chosen and the search shown; only
    // the records under them are those of the file now.
    const TGridPlace SummaryPlace = Ui_->tsSummary->Place();
    const TGridPlace DetailPlace = Ui_->tsDetails->Place();
    // Nothing may read the list about to be replaced, nor draw from it.
    Loader_->CancelRecordJobs();
    Ui_->tsDetails->KeepOwnCopy();
    FAnalysed = false;
    FSummary.clear();
    FErrors = std::move(Errors);
    FWaitingSince.reset();
    if (Ui_->cbFollow->isChecked())
        StartFollowing();
    else
        FErrors.CloseFile();
    if (FAnalysedPeriod)
        Analyse(*FAnalysedPeriod, false,
                [this, SummaryPlace] { RestoreSummaryPlace(SummaryPlace); });
    else
        ClearAnalysis();
    if (!FShownSearch) {
        // Rows of a health figure of the file before: they stand for nothing in this one.
        Ui_->tsDetails->Clear();
        return;
    }
    ShowDetails(*FShownSearch, [this, DetailPlace](bool Found) {
        if (Found)
            Ui_->tsDetails->RestorePlace(DetailPlace);
    });
}

void TfrmMain::RestoreSummaryPlace(const TGridPlace& Place) {
    Ui_->tsSummary->RestorePlace(Place);
    ShowMachineBreakdown();
    ShowTrends();
}

void TfrmMain::ShowFollowedRecords() {
    const std::size_t New = std::exchange(FFollowedNew, 0);
    // The person's place in both grids is kept across the fresh rows.
    const TGridPlace SummaryPlace = Ui_->tsSummary->Place();
    const TGridPlace DetailPlace = Ui_->tsDetails->Place();
    if (FAnalysed && FAnalysedPeriod)
        Analyse(*FAnalysedPeriod, false,
                [this, SummaryPlace] { RestoreSummaryPlace(SummaryPlace); });
    if (FShownSearch)
        ShowDetails(*FShownSearch, [this, DetailPlace](bool Found) {
            if (Found)
                Ui_->tsDetails->RestorePlace(DetailPlace);
        });
    SetStatusAfterJobs(FollowingText(FLoadedFile, New, Seams_->ClockTime()));
}

void TfrmMain::ClearAnalysis() {
    FAnalysed = false;
    FAnalysedPeriod.reset();
    FSummary.clear();
    FMachineCounts.clear();
    FMachineRows.clear();
    FTotal = 0;
    FFirstDate.clear();
    FLastDate.clear();
    Ui_->tsSummary->Clear();
    ShowMachineBreakdown();
    Ui_->tsTrends->Clear();
    Ui_->tsHealth->Clear();
}

void TfrmMain::SetStatusText(const QString& Text) {
    Ui_->sbMain->SetText(Text);
}

void TfrmMain::ShowMessage(TMessageKind Kind, const QString& Text) {
    Seams_->ShowMessage(this, Kind, MessageBoxText(Text));
}

void TfrmMain::ShowErrorReport(const QString& Text) {
    ShowMessage(TMessageKind::Error, Text);
}

} // namespace vok
