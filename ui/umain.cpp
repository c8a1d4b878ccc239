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
#include "log_session.h"
#include "opened_paths.h"
#include "qt_text.h"
#include "query/calendar.h"
#include "query/follow_texts.h"
#include "query/health_report.h"
#include "query/iso_date.h"
#include "query/log_set.h"
#include "query/report.h"
#include "query/report_input.h"
#include "query/report_writer.h"
#include "query/summary_rows.h"
#include "query/text.h"
#include "query/trend.h"
#include "record_passes.h"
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
#include <optional>
#include <utility>

namespace vok {

namespace {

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

    Session_ = new TLogSession(*Seams_, this);
    Passes_ = std::make_unique<TRecordPasses>(
        *Session_, *this, [this](const QString& Text) { ShowErrorReport(Text); });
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
    // The jobs read the results this window owns: they end before any of it goes.
    Session_->Worker().Shutdown();
}

bool TfrmMain::Working() const {
    return Session_->Working();
}

void TfrmMain::ConnectEvents() {
    auto* Drop = new TFileDropFilter(this);
    installEventFilter(Drop);
    connect(Drop, &TFileDropFilter::filesDropped, this, &TfrmMain::FormDropFiles);

    connect(Session_, &TLogSession::loadStarted, LoadPanel_, &TLoadProgressPanel::Begin);
    connect(Session_, &TLogSession::progress, LoadPanel_, &TLoadProgressPanel::SetProgress);
    connect(Session_, &TLogSession::loadFinished, LoadPanel_, &TLoadProgressPanel::End);
    connect(Session_, &TLogSession::passStarted, LoadPanel_, &TLoadProgressPanel::BeginPass);
    connect(Session_, &TLogSession::passFinished, LoadPanel_, &TLoadProgressPanel::End);
    // The controls given back before what came of the load is shown.
    connect(Session_, &TLogSession::loadFinished, this, [this] { LoadLock_.reset(); });
    connect(LoadPanel_, &TLoadProgressPanel::cancelRequested, &Session_->Worker(),
            &TLoadWorker::Cancel);
    ConnectSession();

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
}

void TfrmMain::ConnectSession() {
    connect(Session_, &TLogSession::recordsAboutToChange, this,
            [this] { Handle([this] { RecordsAboutToChange(); }); });
    connect(Session_, &TLogSession::loaded, this, [this] { Handle([this] { TakeLoaded(); }); });
    connect(Session_, &TLogSession::loadCancelled, this,
            [this](const std::string& FileName) { Handle([&] { LoadCancelled(FileName); }); });
    connect(Session_, &TLogSession::failed, this,
            [this](const std::string& Status, const std::string& Message) {
                Handle([&] { LoadFailed(Status, Message); });
            });
    connect(Session_, &TLogSession::appended, this,
            [this](std::size_t New) { Handle([&] { ShowFollowedRecords(New); }); });
    connect(Session_, &TLogSession::reloadStarted, this, [this] {
        LoadLock_.emplace(std::initializer_list<QWidget*>{
            Ui_->btnBrowse, Ui_->btnLoad, Ui_->btnAnalyze, Ui_->seTop, Ui_->cbShowAll,
            Ui_->cbNonRec, Ui_->btnSaveReport, Ui_->tsDetails->ShowButton()});
    });
    connect(Session_, &TLogSession::reloaded, this, [this] { Handle([this] { TakeReloaded(); }); });
    connect(Session_, &TLogSession::nameChanged, this, [this](const std::string& Before) {
        Handle([&] {
            if (TrimBlanks(Ui_->edtFile->FileName()) == Before)
                Ui_->edtFile->SetFileName(Session_->LoadedName());
        });
    });
    connect(Session_, &TLogSession::followStatus, this,
            [this](const std::string& Text) { Handle([&] { SetStatusAfterJobs(Text); }); });
    connect(Session_, &TLogSession::stopped, this,
            [this](const std::string& Why, const std::string& Message) {
                Handle([&] { FollowingStopped(Why, Message); });
            });
    connect(Session_, &TLogSession::errorRaised, this, &TfrmMain::ShowErrorReport);
}

void TfrmMain::FormCreate() {
    setWindowTitle(ToQString(WindowTitle));
    {
        const TUpdatingScope Updating(FUpdating);
        const TCalendarDate Today = Seams_->Today();
        Ui_->deFrom->SetDate(Today);
        Ui_->deTo->SetDate(Today);
    }
    Ui_->tsSummary->FitLastColumn();
    Ui_->tsDetails->FitLastColumn();
    SetStatusText(ToQString(StartStatusText));
    std::vector<std::string> Paths = StartPaths(Arguments_);
    if (Paths.empty())
        return;
    const bool OneFile = Paths.size() == 1 && !IsFolder(Paths.front());
    if (OneFile)
        Ui_->edtFile->SetFileName(Paths.front());
    // Opened once the event loop runs, so that the window is on the screen first.
    QTimer::singleShot(0, this, [this, OneFile, Paths = std::move(Paths)] {
        Handle([&] {
            if (!OneFile) {
                LoadSet(Paths);
                return;
            }
            SetStatusText(LoadingStatusText(FileNameToQString(Paths.front())));
            LoadFile(Paths.front());
        });
    });
}

// A load, or a pass over the records, runs on the worker: whatever needs the records waits.
bool TfrmMain::Busy() const {
    return Session_->Busy();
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
    if (Session_->Set() && FileName == Session_->LoadedName()) {
        LoadSet(Session_->Set()->Paths, std::move(AfterLoad));
        return;
    }
    if (IsFolder(FileName)) {
        LoadSet({FileName}, std::move(AfterLoad));
        return;
    }
    LockForLoad();
    FAfterLoad = std::move(AfterLoad);
    Session_->LoadFile(FileName);
}

void TfrmMain::LoadSet(std::vector<std::string> Paths, std::function<void()> AfterLoad) {
    if (Busy() || Paths.empty())
        return;
    LockForLoad();
    SetStatusText(LoadingStatusText(FileNameToQString(SetPathsLabel(Paths))));
    FAfterLoad = std::move(AfterLoad);
    Session_->LoadSet(std::move(Paths));
}

void TfrmMain::LoadCancelled(const std::string& FileName) {
    FAfterLoad = {};
    // A cancelled load leaves the window as it was: the earlier file, its result, both grids;
    // the path names the loaded file again, so that Analyze does not read the cancelled one.
    // A window closed during the load is left as it was.
    if (!isVisible())
        return;
    const std::string& Loaded = Session_->LoadedName();
    if (!Loaded.empty())
        Ui_->edtFile->SetFileName(Loaded);
    SetStatusText(LoadCancelledText(FileNameToQString(FileName), FileNameToQString(Loaded)));
}

void TfrmMain::LoadFailed(const std::string& Status, const std::string& Message) {
    FAfterLoad = {};
    if (Session_->Loaded()) {
        // What was loaded before stays; the path names it again.
        Ui_->edtFile->SetFileName(Session_->LoadedName());
    } else {
        ClearAnalysis();
        Ui_->tsDetails->Clear();
        FShownSearch.reset();
    }
    SetStatusText(ToQString(Status));
    ShowErrorReport(ToQString(Message));
}

void TfrmMain::RecordsAboutToChange() {
    // The rows on the Details page and the last result's texts view the records about to go;
    // the detail rows stay on their page.
    Ui_->tsDetails->KeepOwnCopy();
    FAnalysed = false;
    FSummary.clear();
}

void TfrmMain::TakeLoaded() {
    const std::function<void()> AfterLoad = std::exchange(FAfterLoad, {});
    const TErrorList& Errors = Session_->Errors();
    const std::string& Name = Session_->LoadedName();
    if (Session_->Set())
        Ui_->edtFile->SetFileName(Name);
    FShownSearch.reset();
    // The last analysis was of another file (or of this one as it was); it must never stand
    // under this name, also when the analysis below stops early.
    ClearAnalysis();
    {
        const TUpdatingScope Updating(FUpdating);
        TCalendarDate Date;
        if (TryParseIsoDate(Errors.DateTextAt(0), Date))
            Ui_->deFrom->SetDate(Date);
        if (TryParseIsoDate(Errors.DateTextAt(Errors.size() - 1), Date))
            Ui_->deTo->SetDate(Date);
    }
    SetStatusText(ToQString(LoadedStatusText(Errors, Name)));
    Session_->FollowLoaded();
    btnAnalyzeClick();
    if (AfterLoad)
        AfterLoad();
}

bool TfrmMain::EnsureLoaded(std::function<void()> AfterLoad) {
    const std::string Typed = Ui_->edtFile->FileName();
    const std::string FileName(TrimBlanks(Typed));
    if (Session_->Loaded() && FileName == Session_->LoadedName())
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
    const TTrendPeriod TrendPeriod = TrendPeriodOf(Period, *Chosen);
    TRecordPasses::TAnalysisEnds Ends;
    Ends.Ranked = [this, Period, TrendPeriod, WithTrends,
                   AfterSummary = std::move(AfterSummary)](TRecordPasses::TRanked Ranked) {
        FSummary = std::move(Ranked.Summary);
        FTotal = Ranked.Total;
        FFirstDate = std::move(Ranked.FirstDate);
        FLastDate = std::move(Ranked.LastDate);
        FMachineCounts = std::move(Ranked.Machines);
        FMachineRows = std::move(Ranked.MachineRows);
        FAnalysed = true;
        FAnalysedPeriod = Period;
        FTrendPeriod = TrendPeriod;
        ShowSummary(WithTrends);
        if (AfterSummary)
            AfterSummary();
    };
    Ends.Counted = [this](THealth Health) {
        Ui_->tsHealth->ShowHealth(std::move(Health), Session_->LoadedName());
    };
    Ends.Cancelled = [this](bool WasRanked) {
        // The summary shown already stands; health figures of another period would not.
        if (WasRanked) {
            Ui_->tsHealth->Clear();
            SetStatusText(ToQString(HealthCancelledText));
        } else {
            SetStatusText(ToQString(AnalysisCancelledText));
        }
    };
    Passes_->Analyse(*Chosen, TrendPeriod, std::move(Ends));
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
    Ui_->tsSummary->ShowMachineBreakdown(
        FMachineRows, Session_->Set() ? &Session_->Set()->Set.Machines : nullptr);
}

void TfrmMain::SummarySelectionChange() {
    Handle([this] {
        ShowMachineBreakdown();
        ShowTrends();
    });
}

void TfrmMain::ShowTrends() {
    // A period without records is shown too: the page says so, and that there is no chart.
    if (!Session_->Loaded() || !FAnalysed) {
        Session_->Worker().CancelJobs(TJobKind::Trend);
        Ui_->tsTrends->Clear();
        return;
    }
    TRecordPasses::TTrendAsk Ask;
    Ask.Period = FTrendPeriod;
    Ask.Summary = FSummary;
    Ask.Options.Top = Ui_->seTop->value();
    Ask.Options.ShowAll = Ui_->cbShowAll->isChecked();
    Ask.Options.NonRecoverableOnly = Ui_->cbNonRec->isChecked();
    Ask.Selected = Ui_->tsSummary->SelectedRows();
    Ask.Wanted = Ui_->tsTrends->ChosenSize();
    Passes_->Trend(
        std::move(Ask),
        [this](TTrendsPage::TPrepared Prepared) {
            Ui_->tsTrends->ShowPrepared(std::move(Prepared));
        },
        [this] { SetStatusText(ToQString(TrendCancelledText)); });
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
    Passes_->RecordsWithin(
        std::move(Spans), std::move(CodeText),
        [this, Then = std::move(Then)](std::vector<std::size_t> Found) {
            const std::size_t Count = Found.size();
            ShowDetailRows(std::move(Found));
            // These rows come from no search the person typed: a grown log does not redo them.
            FShownSearch.reset();
            Ui_->pcMain->setCurrentWidget(Ui_->tsDetails);
            Then(Count);
        },
        [this] { SetStatusText(ToQString(SearchCancelledText)); });
}

void TfrmMain::SummaryOptionChange() {
    Handle([this] {
        // Without a result (none yet for this file) there is nothing to redraw.
        if (Session_->Loaded() && FAnalysed && !Busy())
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
    TRecordSearch Search;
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

void TfrmMain::ShowDetails(const TRecordSearch& Search, std::function<void(bool Found)> Then) {
    Passes_->Search(
        Search,
        [this, Search, Then = std::move(Then)](TDetailAnswer Answer) {
            // A pattern that cannot be used leaves the grid, the page and the status line as
            // they were.
            if (Answer.Outcome != TDetailAnswer::TOutcome::Found) {
                ShowMessage(TMessageKind::Warning, ToQString(Answer.Message));
                if (Then)
                    Then(false);
                return;
            }
            ShowDetailRows(std::move(Answer.Result.Shown));
            FShownSearch = Search;
            SetStatusText(ToQString(Answer.StatusText));
            if (Then)
                Then(true);
        },
        [this] { SetStatusText(ToQString(SearchCancelledText)); });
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
        if (!Session_->Loaded() || Ui_->tsSummary->RowCount() == 0) {
            ShowMessage(TMessageKind::Information, ToQString(NothingToSaveText));
            return;
        }
        dlgSave.FileName = ToQString(DefaultReportName);
        // Where the last report went in this run; before the first one, beside the log.
        if (dlgSave.Directory.isEmpty())
            dlgSave.Directory = FolderOf(FileNameToQString(Session_->LoadedName()));
        const std::optional<QString> Chosen = Seams_->ChooseFileToSave(this, dlgSave);
        if (!Chosen)
            return;
        dlgSave.Directory = FolderOf(*Chosen);
        const std::string Target = FileNameFromQString(*Chosen);
        const std::string Text =
            ReportText(GatherReportInput(
                Session_->Set() ? SetPathsLabel(Session_->Set()->Paths) : Session_->LoadedName(),
                TAnalysisFigures{.Summary = FSummary,
                                 .Total = FTotal,
                                 .FirstDate = FFirstDate,
                                 .LastDate = FLastDate},
                Ui_->cbNonRec->isChecked(), Ui_->tsSummary->Rows(), Seams_->ReportTimestamp())) +
            (Ui_->cbHealthReport->isChecked() ? HealthReportText(Ui_->tsHealth->Health())
                                              : std::string());
        // A report never takes the place of a log it is about.
        if (Session_->Set()) {
            if (const std::optional<std::string> Log = SetFileAt(Session_->Set()->Set, Target)) {
                ShowErrorReport(ToQString(SameAsInputText(Target, *Log)));
                return;
            }
        }
        const TReportWriteResult Written = WriteReportFile(
            Target, Text,
            Session_->Set() ? Session_->Set()->Set.Files.front().Path : Session_->LoadedName());
        if (!Written.Saved()) {
            ShowErrorReport(ToQString(Written.Message));
            return;
        }
        SetStatusText(ToQString(ReportSavedText(Target, Written)));
    });
}

void TfrmMain::ShowDetailRows(std::vector<std::size_t> Indices) {
    Ui_->tsDetails->ShowRows(Session_->Errors(), std::move(Indices), Session_->Origins());
}

void TfrmMain::cbFollowClick() {
    Handle([this] { Session_->SetFollow(Ui_->cbFollow->isChecked()); });
}

void TfrmMain::FollowingStopped(const std::string& Why, const std::string& Message) {
    {
        const QSignalBlocker Quiet(Ui_->cbFollow);
        Ui_->cbFollow->setChecked(false);
    }
    SetStatusAfterJobs(Why);
    if (!Message.empty())
        ShowErrorReport(ToQString(Message));
}

void TfrmMain::SetStatusAfterJobs(const std::string& Text) {
    // The redraws under way say what they found; this comes after them.
    if (!Session_->Working()) {
        SetStatusText(ToQString(Text));
        return;
    }
    Session_->Worker().AfterJobs([this, Text] { SetStatusText(ToQString(Text)); });
}

void TfrmMain::TakeReloaded() {
    // The person's place stays: the period, the page, the rows chosen and the search shown; only
    // the records under them are those of the file now.
    const TGridPlace SummaryPlace = Ui_->tsSummary->Place();
    const TGridPlace DetailPlace = Ui_->tsDetails->Place();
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

void TfrmMain::ShowFollowedRecords(std::size_t New) {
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
    SetStatusAfterJobs(FollowingText(Session_->LoadedName(), New, Seams_->ClockTime()));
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
